// A profile shared into a message: read in small batches while it is on screen, drawn with the look
// the person chose, and every state of the read said in words.
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { nameStyleAttributes } from '../../../kit/cosmeticLook';
import { склонение } from '../../../shared/text';
import * as store from '../../../store';
import type { ProfileShareCard } from '../../../shared/wire/profileShare';
import { sharedCards } from './sharedReader';
import './sharedCard.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

function mutualLine(card: ProfileShareCard): string | null {
  if (card.state !== 'full' || !card.mutual) return null;
  const parts = [];
  if (card.mutual.friends > 0) parts.push(`${card.mutual.friends} ${склонение(card.mutual.friends, ['общий друг', 'общих друга', 'общих друзей'])}`);
  if (card.mutual.guilds > 0) parts.push(`${card.mutual.guilds} ${склонение(card.mutual.guilds, ['общий сервер', 'общих сервера', 'общих серверов'])}`);
  return parts.length > 0 ? parts.join(' · ') : null;
}

/** Reads while the card is within 200 px of the screen and the page is visible. */
function useOnScreen(): [(node: HTMLElement | null) => void, boolean] {
  const [seen, setSeen] = useState(typeof IntersectionObserver === 'undefined');
  const observer = useRef<IntersectionObserver | null>(null);
  const attach = (node: HTMLElement | null) => {
    observer.current?.disconnect();
    if (!node || typeof IntersectionObserver === 'undefined') return;
    observer.current = new IntersectionObserver((entries) => setSeen(entries.some((entry) => entry.isIntersecting)), { rootMargin: '200px 0px' });
    observer.current.observe(node);
  };
  return [attach, seen];
}

export function SharedProfileCard({ id, pending }: { id: string; pending: boolean }) {
  const read = useSyncExternalStore((listener) => sharedCards.subscribe(id, listener), () => sharedCards.get(id));
  const [attach, seen] = useOnScreen();
  const [note, setNote] = useState<string | null>(null);
  const wanted = seen && !pending;
  useEffect(() => {
    if (!wanted || document.visibilityState === 'hidden') return;
    if (read.state === 'idle') {
      const refusal = sharedCards.read(id);
      if (refusal) queueMicrotask(() => setNote(refusal));
    }
  }, [wanted, read.state, id]);
  const retry = () => setNote(sharedCards.read(id));
  const open = (name: string, avatar: string | null) => (event: { currentTarget: HTMLElement }) => {
    const box = event.currentTarget.getBoundingClientRect();
    store.openProfile({ steamId64: id, name, avatar }, { x: box.left, y: box.top, w: box.width, h: box.height });
  };

  if (read.state === 'ready') {
    const card = read.card;
    if (card.state === 'unavailable') {
      return (
        <div ref={attach} className="profile-share-card shared-card-note" data-profile-id={id}>
          <strong>Профиль недоступен</strong>
          <span>Не удалось показать этот профиль.</span>
          <button type="button" className="button" onClick={open('Профиль', null)}>Профиль</button>
        </div>
      );
    }
    const { user } = card;
    const appearance = card.state === 'full' ? card.appearance : null;
    return (
      <div ref={attach} className="profile-share-card shared-card" data-profile-id={id}>
        <div className="shared-card-banner" style={{ background: appearance?.bannerColor ?? undefined }}>
          {appearance?.banner ? <img src={resolveApiUrlMaybe(appearance.banner)} alt="" width={300} height={104} /> : null}
        </div>
        <div className="shared-card-body">
          <span className="shared-card-face"><Avatar name={user.name} seed={id} src={user.avatar} size={80} рамка={user.frame} /></span>
          <strong {...nameStyleAttributes(user.nameStyle)}>{user.name}</strong>
          <span className="shared-card-handle">{user.username ?? 'Профиль QUORIN'}</span>
          {card.state === 'limited' ? <span className="shared-card-muted">Доступ к профилю ограничен</span> : null}
          {mutualLine(card) ? <span className="shared-card-muted">{mutualLine(card)}</span> : null}
          <button type="button" className="button" onClick={open(user.name, user.avatar)}>Профиль</button>
        </div>
      </div>
    );
  }
  if (read.state === 'error' || read.state === 'invalidated' || note) {
    const cooling = sharedCards.coolingDown();
    const busy = sharedCards.busy();
    const invalidated = read.state === 'invalidated';
    return (
      <div ref={attach} className="profile-share-card shared-card-note" data-profile-id={id} role="status">
        <strong>{invalidated ? 'Обновите карточку профиля' : 'Карточка не загрузилась'}</strong>
        <span>
          {cooling ? 'Загрузка временно ограничена. Попробуйте немного позже.' : busy ? 'Дождитесь завершения текущей загрузки.' : invalidated ? 'Нужно заново проверить данные и доступ к профилю.' : read.state === 'error' ? read.text : (note ?? 'Можно повторить попытку или открыть профиль.')}
        </span>
        <span className="shared-card-actions">
          <button type="button" className="button" disabled={cooling || busy} onClick={retry}>{invalidated ? 'Обновить карточку' : 'Попробовать ещё раз'}</button>
          <button type="button" className="button subtle" onClick={open('Профиль', null)}>Открыть профиль</button>
        </span>
      </div>
    );
  }
  return (
    <div ref={attach} className="profile-share-card shared-card shared-card-skeleton" data-profile-id={id} aria-busy="true">
      <span className="sr-only">Загружаем карточку профиля…</span>
      <div className="shared-card-banner" />
      <div className="shared-card-body"><span className="shared-card-face" /></div>
    </div>
  );
}
