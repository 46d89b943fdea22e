// The pinned messages of the open channel or conversation: jump to one, or unpin it.
import { PushPin, X } from '@phosphor-icons/react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Avatar } from '../../../kit/Avatar';
import { pushLayer } from '../../../kit/layers';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { isDenied } from '../../../store/chat';
import { InlinePreview } from '../markdown';

const CACHE_MS = 60_000;
const WIDTH = 320;

interface Pin {
  id: string;
  authorId: string;
  authorName: string;
  authorAvatar: string | null;
  content: string;
  sticker: string | null;
  gif: boolean;
  attachments: number;
}

function readPin(value: unknown): Pin | null {
  if (!value || typeof value !== 'object') return null;
  const record = value as Record<string, unknown>;
  if (typeof record.id !== 'string' || typeof record.authorId !== 'string') return null;
  const sticker = record.sticker as { name?: unknown } | null | undefined;
  return {
    id: record.id,
    authorId: record.authorId,
    authorName: typeof record.authorName === 'string' ? record.authorName : '',
    authorAvatar: typeof record.authorAvatar === 'string' ? record.authorAvatar : null,
    content: typeof record.content === 'string' ? record.content : '',
    sticker: sticker && typeof sticker.name === 'string' ? sticker.name : null,
    gif: !!record.gif,
    attachments: Array.isArray(record.attachments) ? record.attachments.length : 0,
  };
}

// Answers kept a minute, under the channel and the pin list they were read for.
const cache = new Map<string, { at: number; pins: Pin[] }>();
const cacheKey = (channelId: string, ids: readonly string[]) => `${channelId}\u0000${ids.join(',')}`;

export interface PinsPopoverProps {
  channelId: string;
  canManage: boolean;
  anchor: { x: number; y: number };
  onClose: () => void;
}

type Load = { state: 'loading' } | { state: 'failed' } | { state: 'ready'; pins: Pin[] };

export function PinsPopover({ channelId, canManage, anchor, onClose }: PinsPopoverProps) {
  const ids = store.useApp((state) => state.pins[channelId]);
  const isDm = store.useApp((state) => state.dms.some((dm) => dm.id === channelId));
  const shownChannel = store.useApp((state) => store.видимаяЛента(state));
  const denied = store.useApp((state) => isDenied(state, channelId));
  const account = useSession((state) => state.user?.steamId64 ?? null);
  const [opener] = useState(account);
  const [load, setLoad] = useState<Load>({ state: 'loading' });
  const [attempt, setAttempt] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const key = cacheKey(channelId, ids ?? []);

  useEffect(() => {
    const kept = cache.get(key);
    if (kept && Date.now() - kept.at < CACHE_MS) {
      queueMicrotask(() => setLoad({ state: 'ready', pins: kept.pins }));
      return;
    }
    let live = true;
    void store.loadPins(channelId).then((list) => {
      if (!live) return;
      if (!list) return setLoad({ state: 'failed' });
      const pins = list.map(readPin).filter((pin): pin is Pin => pin !== null);
      const pinIds = pins.map((pin) => pin.id);
      store.setPinIds(channelId, pinIds);
      cache.set(cacheKey(channelId, pinIds), { at: Date.now(), pins });
      setLoad({ state: 'ready', pins });
    });
    return () => {
      live = false;
    };
  }, [key, channelId, attempt]);

  // Leaving the place, another account or a lost right closes it.
  useEffect(() => {
    if (shownChannel !== channelId || account !== opener || denied) onClose();
  }, [shownChannel, channelId, account, opener, denied, onClose]);

  useEffect(() => {
    const release = pushLayer(onClose);
    const outside = (event: PointerEvent) => {
      const target = event.target as Element;
      if (!box.current?.contains(target) && !target.closest?.('[data-pins-button]')) onClose();
    };
    window.addEventListener('pointerdown', outside, true);
    return () => {
      release();
      window.removeEventListener('pointerdown', outside, true);
    };
  }, [onClose]);

  const retry = useCallback(() => {
    cache.delete(key);
    setLoad({ state: 'loading' });
    setAttempt((value) => value + 1);
  }, [key]);

  const shown = load.state === 'ready' ? load.pins.filter((pin) => (ids ?? load.pins.map((item) => item.id)).includes(pin.id)) : [];
  const left = Math.max(8, Math.min(anchor.x - WIDTH, window.innerWidth - WIDTH - 8));
  return createPortal(
    <div ref={box} className="pins-popover" role="dialog" aria-label="Закреплённые сообщения" style={{ left, top: anchor.y, width: WIDTH }}>
      <header className="pins-head">
        <PushPin size={18} aria-hidden="true" />
        <h3>Закреплённые сообщения</h3>
        <button type="button" className="icon-button" aria-label="Закрыть" onClick={onClose}>
          <X size={16} />
        </button>
      </header>
      <div className="pins-body">
        {load.state === 'loading' ? <div className="pins-loading" role="status" aria-label="Загружаем…" /> : null}
        {load.state === 'failed' ? (
          <div className="pins-failed" role="alert">
            <p>Список не загрузился.</p>
            <p>Это не значит, что закреплённых нет, — ответа не пришло.</p>
            <button type="button" className="button" onClick={retry}>
              Повторить
            </button>
          </div>
        ) : null}
        {load.state === 'ready' && shown.length === 0 ? (
          <div className="pins-empty">
            <PushPin size={40} aria-hidden="true" />
            <p>{`${isDm ? 'В этом диалоге' : 'В этом канале'} нет закреплённых сообщений… пока что.`}</p>
            {canManage ? (
              <p className="pins-tip">
                <strong>Подсказка:</strong> Вы можете закрепить сообщение при помощи контекстного меню.
              </p>
            ) : null}
          </div>
        ) : null}
        {shown.map((pin) => (
          <div key={pin.id} className="pins-row">
            <button
              type="button"
              className="pins-jump"
              onClick={() => {
                store.requestJump(channelId, pin.id);
                onClose();
              }}
            >
              <Avatar name={pin.authorName} seed={pin.authorId} src={pin.authorAvatar} size={26} />
              <span className="pins-text">
                <strong>{pin.authorName}</strong>
                <span>{pin.content !== '' ? <InlinePreview text={pin.content} limit={300} /> : pin.sticker ?? (pin.gif ? 'GIF' : pin.attachments > 0 ? 'Вложение' : '')}</span>
              </span>
            </button>
            {canManage ? (
              <button type="button" className="link-button pins-unpin" onClick={() => void store.pinMessage(pin.id, channelId, false)}>
                Открепить
              </button>
            ) : null}
          </div>
        ))}
      </div>
    </div>,
    document.body,
  );
}
