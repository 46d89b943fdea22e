// The one confirmation (or prompt) of the page: a new request settles the pending one with "no",
// and a sign-out or another account closes it the same way.
import { X } from '@phosphor-icons/react';
import { useEffect, useId, useRef, useState, type FormEvent, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { create } from 'zustand';
import { captureSessionOwner, useSession } from '../services/session/useSession';
import { inPopoverLayer, pushFocusTrap, pushLayer } from './layers';
import './kit.css';

export interface ConfirmOptions {
  title: string;
  message?: ReactNode;
  содержимое?: ReactNode;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
  поровну?: boolean;
  input?: { value?: string; placeholder?: string; maxLength?: number; hint?: string; allowEmpty?: boolean };
}

interface Request {
  number: number;
  options: ConfirmOptions;
  account: string | null;
  owner: () => boolean;
  opener: HTMLElement | null;
  resolve: (value: boolean | string | null) => void;
}

const useConfirm = create<{ request: Request | null }>(() => ({ request: null }));
let requests = 0;

function open(options: ConfirmOptions): Promise<boolean | string | null> {
  const previous = useConfirm.getState().request;
  const active = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  // Focus inside the dialog being replaced belongs to it; the first dialog's opener is kept.
  const opener = previous && active?.closest('.confirm-card') ? previous.opener : active;
  previous?.resolve(previous.options.input ? null : false);
  // A page that had no live session when the dialog opened has none to lose.
  const alive = captureSessionOwner();
  const owned = alive();
  return new Promise((resolve) => {
    requests += 1;
    useConfirm.setState({
      request: { number: requests, options, account: useSession.getState().user?.steamId64 ?? null, owner: () => !owned || alive(), opener, resolve },
    });
  });
}

export const ConfirmDialog = (options: ConfirmOptions): Promise<boolean> => open({ ...options, input: undefined }) as Promise<boolean>;
export const promptDialog = (options: ConfirmOptions & { input: NonNullable<ConfirmOptions['input']> }): Promise<string | null> =>
  open(options) as Promise<string | null>;

function settle(request: Request, value: boolean | string | null): void {
  if (useConfirm.getState().request !== request) return;
  useConfirm.setState({ request: null });
  request.resolve(value);
  const active = document.activeElement;
  if ((active === null || active === document.body || active.closest('.confirm-card')) && request.opener?.isConnected) request.opener.focus();
}

// A sign-out or an account switch answers "no" to the open dialog.
useSession.subscribe((state) => {
  const request = useConfirm.getState().request;
  if (request && (state.user?.steamId64 ?? null) !== request.account) settle(request, request.options.input ? null : false);
});

export function ConfirmHost() {
  const request = useConfirm((state) => state.request);
  if (!request) return null;
  return <ConfirmCard key={request.number} request={request} />;
}

const REASSERT_MS = [150, 400, 800];

function ConfirmCard({ request }: { request: Request }) {
  const { options } = request;
  const prompt = options.input !== undefined;
  const [text, setText] = useState(options.input?.value ?? '');
  const card = useRef<HTMLFormElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const submit = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const no = prompt ? null : false;
  const cancel = () => settle(request, no);

  useEffect(() => {
    const releaseLayer = pushLayer(() => settle(request, no));
    const releaseTrap = pushFocusTrap(() => card.current);
    const focus = () => {
      if (!request.owner()) return settle(request, no);
      const target = prompt ? field.current : submit.current;
      if (target && !card.current?.contains(document.activeElement)) {
        target.focus();
        if (prompt) field.current?.select();
      }
    };
    focus();
    const timers = REASSERT_MS.map((ms) => setTimeout(focus, ms));
    return () => {
      timers.forEach(clearTimeout);
      releaseLayer();
      releaseTrap();
    };
  }, [request, prompt, no]);

  const empty = prompt && !options.input?.allowEmpty && text.trim() === '';
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (empty) return;
    settle(request, prompt ? text : true);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (prompt || event.key !== 'Enter' || event.nativeEvent.isComposing || event.repeat || inPopoverLayer(event.target as Element)) return;
    if ((event.target as HTMLElement).tagName === 'BUTTON') return;
    event.preventDefault();
    settle(request, true);
  };
  return createPortal(
    <div className="modal-scrim confirm-scrim" onMouseDown={(event) => event.target === event.currentTarget && cancel()}>
      <form ref={card} className="modal confirm-card" role={prompt ? 'dialog' : 'alertdialog'} aria-modal="true" aria-labelledby={titleId} onSubmit={onSubmit} onKeyDown={onKeyDown}>
        <div className="modal-head">
          <h3 id={titleId}>{options.title}</h3>
          {options.поровну ? (
            <button type="button" className="modal-close icon-button" aria-label="Закрыть" onClick={cancel}>
              <X size={18} weight="bold" />
            </button>
          ) : null}
        </div>
        <div className="modal-body has-foot">
          {options.message ? <p>{options.message}</p> : null}
          {options.содержимое}
          {prompt ? (
            <label className="confirm-field-label">
              <input
                ref={field}
                className="confirm-field"
                value={text}
                placeholder={options.input?.placeholder}
                maxLength={options.input?.maxLength}
                aria-label={options.title}
                onChange={(event) => setText(event.target.value)}
              />
              {options.input?.hint ? <span className="confirm-hint">{options.input.hint}</span> : null}
            </label>
          ) : null}
        </div>
        <div className={`modal-foot${options.поровну ? ' even' : ''}`}>
          <button type="button" className="button" onClick={cancel}>
            {options.cancelLabel ?? 'Отмена'}
          </button>
          <button ref={submit} type="submit" className={`button ${options.danger ? 'danger' : 'primary'}`} disabled={empty}>
            {options.confirmLabel ?? 'ОК'}
          </button>
        </div>
      </form>
    </div>,
    document.body,
  );
}
