// The in-page toasts: message toasts that lead somewhere, and system toasts that report outcomes.
import { CheckCircle, Info, WarningCircle, X } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import { useLatest } from '../shared/useLatest';
import * as store from '../store';
import type { Toast } from '../store';
import { Avatar } from './Avatar';
import { displayTime, EXIT_MS, remainingTime } from './toastTiming';
import './kit.css';

const firstSeen = new Map<string, number>();

function ToastCard({ toast }: { toast: Toast }) {
  const system = toast.вид === 'служебное';
  const repeats = toast.повторов ?? 1;
  const [shown, setShown] = useState(false);
  // The repeat count at which the toast began to leave; a later repeat brings it back.
  const [leftAt, setLeftAt] = useState<number | null>(null);
  const leaving = leftAt === repeats;
  const paused = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [born] = useState(() => firstSeen.get(toast.id) ?? Date.now());

  const stopTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const leave = () => {
    stopTimer();
    setLeftAt(repeats);
    timer.current = setTimeout(() => {
      firstSeen.delete(toast.id);
      store.dismissToast(toast.id);
    }, EXIT_MS);
  };
  const arm = () => {
    stopTimer();
    if (paused.current) return;
    timer.current = setTimeout(leave, remainingTime(displayTime(system, toast.preview), Date.now() - born));
  };
  const latest = useLatest({ arm, stopTimer });

  useEffect(() => {
    firstSeen.set(toast.id, born);
    const frame = requestAnimationFrame(() => setShown(true));
    return () => cancelAnimationFrame(frame);
  }, [toast.id, born]);

  // A repeat cancels a pending exit and starts the time again.
  useEffect(() => {
    const current = latest.current;
    current.arm();
    return () => current.stopTimer();
  }, [repeats, latest]);

  const pause = () => {
    paused.current = true;
    if (timer.current !== null) clearTimeout(timer.current);
  };
  const resume = () => {
    paused.current = false;
    arm();
  };
  const hover = system ? {} : { onPointerEnter: pause, onPointerLeave: resume };
  const tone = toast.тон ?? 'сведение';
  const ToneIcon = tone === 'отказ' ? WarningCircle : tone === 'успех' ? CheckCircle : Info;
  return (
    <div
      className={`toast${system ? ' system' : ''}`}
      data-tone={tone}
      data-shown={shown && !leaving ? '' : undefined}
      {...hover}
      onFocus={pause}
      onBlur={resume}
    >
      {system ? (
        <ToneIcon className="toast-icon" size={20} weight="fill" aria-hidden="true" />
      ) : (
        <Avatar name={toast.authorName} seed={toast.authorSeed ?? toast.authorName} src={toast.authorAvatar} size={36} />
      )}
      <div className="toast-text">
        <p className="toast-head">
          <strong>{toast.authorName}</strong>
          {system && toast.where ? <span className="toast-where">{toast.where}</span> : null}
          {repeats > 1 ? <span className="toast-repeats" aria-label={`повторилось ${repeats} раз`}>×{repeats}</span> : null}
        </p>
        {toast.preview ? <p className="toast-body">{toast.preview}</p> : null}
        {!system && toast.where ? <p className="toast-where">{toast.where}</p> : null}
        {toast.действие ? (
          <button
            type="button"
            className="button small"
            onClick={() => {
              toast.действие?.сделать();
              leave();
            }}
          >
            {toast.действие.label}
          </button>
        ) : null}
      </div>
      {!system ? (
        <button
          type="button"
          className="toast-open"
          disabled={!shown}
          aria-label={`${toast.authorName}: ${toast.preview}. ${toast.where ?? ''}`}
          onClick={() => {
            firstSeen.delete(toast.id);
            void store.openToast(toast);
          }}
        />
      ) : null}
      {!system || toast.действие ? (
        <button type="button" className="toast-close icon-button" aria-label="Закрыть" onClick={() => leave()}>
          <X size={14} weight="bold" />
        </button>
      ) : null}
    </div>
  );
}

export function Toaster() {
  const toasts = store.useApp((state) => state.toasts);
  const messages = toasts.filter((toast) => toast.вид !== 'служебное');
  const system = toasts.filter((toast) => toast.вид === 'служебное');
  return (
    <>
      <div className="toaster" role="status" aria-live="polite">
        {messages.map((toast) => (
          <ToastCard key={toast.id} toast={toast} />
        ))}
      </div>
      <div className="toaster toaster-system" role="status" aria-live="polite">
        {system.map((toast) => (
          <ToastCard key={toast.id} toast={toast} />
        ))}
      </div>
    </>
  );
}
