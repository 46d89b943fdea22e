// Who reacted to a message with each emoji, 50 people a page, and removing reactions for those who
// may. The window follows the message's live reactions and closes when the message goes.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type UIEvent } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { ConfirmDialog } from '../../../kit/confirm';
import { Modal } from '../../../kit/Modal';
import { текстКодаОтказа } from '../../../services/refusals/refusalTexts';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { emojiName } from '../rows/msgActions';

const PAGE = 50;
const SPACING_MS = 300;
const SKELETON_AFTER_MS = 150;
const SKELETON_AT_LEAST_MS = 150;
const NEAR_END_PX = 80;

type Reaction = Message['reactions'][number];
interface Person {
  id: string;
  name: string;
  avatar: string | null;
  username: string | null;
}

export interface ReactionsModalProps {
  messageId: string;
  channelId: string;
  isDm: boolean;
  initialEmoji?: string;
  reactions: Reaction[];
  /** May remove anyone's reactions here. */
  canManage: boolean;
  onClose: () => void;
}

const countOf = (reaction: Reaction) => reaction.count ?? reaction.users?.length ?? 0;

function useFreshReactions(messageId: string, channelId: string, fallback: Reaction[]): { reactions: Reaction[]; gone: boolean } {
  const message = store.useApp((state) => state.messages[channelId]?.get(messageId));
  const deleted = store.useApp((state) => state.deletedMessageIds.has(messageId));
  return { reactions: message?.reactions ?? fallback, gone: deleted };
}

interface Listing {
  people: Person[];
  next: string | null;
  error: string | null;
  loading: boolean;
}

const EMPTY_LISTING: Listing = { people: [], next: null, error: null, loading: true };

export default function ReactionsModal({ messageId, channelId, isDm, initialEmoji, reactions: fallback, canManage, onClose }: ReactionsModalProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const { reactions, gone } = useFreshReactions(messageId, channelId, fallback);
  const [selected, setSelected] = useState(() => initialEmoji ?? fallback[0]?.emoji ?? '');
  const [listing, setListing] = useState<Listing>(EMPTY_LISTING);
  const [skeleton, setSkeleton] = useState(false);
  const request = useRef(0);
  const lastAsked = useRef(0);
  const abort = useRef<AbortController | null>(null);
  const closedOnce = useRef(false);
  const wsUp = store.useApp((state) => state.wsUp);
  const revision = reactions.map((reaction) => `${reaction.emoji}:${countOf(reaction)}`).join('|');

  const tabs = useMemo(() => {
    const shown = reactions.filter((reaction) => countOf(reaction) > 0);
    if (selected && !shown.some((reaction) => reaction.emoji === selected)) shown.push({ emoji: selected, count: 0 });
    return shown;
  }, [reactions, selected]);

  const closeGone = useCallback(() => {
    if (closedOnce.current) return;
    closedOnce.current = true;
    store.showToast({ id: `reactions-gone-${messageId}`, authorName: 'Реакции', preview: текстКодаОтказа({ error: 'message-gone' }) ?? 'Сообщение удалено.' });
    onClose();
  }, [messageId, onClose]);

  useEffect(() => {
    if (gone) closeGone();
  }, [gone, closeGone]);

  /** Loads a page; `after` null starts from the first. At most one request every 300 ms. */
  const load = useCallback(
    (after: string | null, delay = 0) => {
      const number = (request.current += 1);
      abort.current?.abort();
      const controller = new AbortController();
      abort.current = controller;
      const wait = Math.max(delay, lastAsked.current + SPACING_MS - Date.now());
      const skeletonTimer = setTimeout(() => setSkeleton(true), SKELETON_AFTER_MS);
      const shownSince = Date.now() + SKELETON_AFTER_MS;
      setTimeout(async () => {
        if (controller.signal.aborted) return clearTimeout(skeletonTimer);
        setListing((current) => ({ ...(after ? current : { ...EMPTY_LISTING }), loading: true, error: null }));
        lastAsked.current = Date.now();
        const answer = await store.listReactionUsers(messageId, selected, after ?? undefined, PAGE, controller.signal);
        clearTimeout(skeletonTimer);
        setTimeout(() => request.current === number && setSkeleton(false), Math.max(0, shownSince + SKELETON_AT_LEAST_MS - Date.now()));
        if (request.current !== number || controller.signal.aborted) return;
        if (!answer.ok) {
          if (answer.gone) return closeGone();
          setListing((current) => ({ ...current, loading: false, error: answer.error }));
          return;
        }
        setListing((current) => {
          const known = new Set(after ? current.people.map((person) => person.id) : []);
          const people = [...(after ? current.people : []), ...answer.page.users.filter((user) => !known.has(user.id))];
          return { people, next: answer.page.next, error: null, loading: false };
        });
      }, wait);
    },
    [messageId, selected, closeGone],
  );

  // A fresh first page for the tab, and again 300 ms after a live change or a reconnect.
  const firstLoad = useRef(true);
  useEffect(() => {
    load(null, firstLoad.current ? 0 : SPACING_MS);
    firstLoad.current = false;
  }, [load, revision, wsUp]);
  useEffect(() => () => abort.current?.abort(), []);

  const onTabsKey = (event: KeyboardEvent) => {
    const at = tabs.findIndex((tab) => tab.emoji === selected);
    const step = event.key === 'ArrowDown' || event.key === 'ArrowRight' ? 1 : event.key === 'ArrowUp' || event.key === 'ArrowLeft' ? -1 : 0;
    if (step === 0 || tabs.length === 0) return;
    event.preventDefault();
    const next = tabs[(at + step + tabs.length) % tabs.length];
    setSelected(next.emoji);
    requestAnimationFrame(() => document.getElementById(`reaction-tab-${next.emoji}`)?.focus());
  };

  const removeOne = async (userId: string) => {
    if (await store.removeReaction(messageId, selected, userId)) load(null);
  };
  const removeAll = async () => {
    const count = countOf(tabs.find((tab) => tab.emoji === selected) ?? { emoji: selected, count: 0 });
    if (count > 1) {
      const yes = await ConfirmDialog({ title: 'Удалить реакции', message: `Убрать ${emojiName(selected)} у ${count} человек?`, confirmLabel: 'Убрать', danger: true });
      if (!yes) return;
    }
    if (await store.clearEmojiReactions(messageId, selected)) load(null);
  };
  const onScroll = (event: UIEvent<HTMLElement>) => {
    const list = event.currentTarget;
    if (listing.next && !listing.loading && list.scrollHeight - list.scrollTop - list.clientHeight < NEAR_END_PX) load(listing.next);
  };

  const manage = canManage && !isDm;
  const selectedCount = countOf(tabs.find((tab) => tab.emoji === selected) ?? { emoji: selected, count: 0 });
  return (
    <Modal title="Реакции" onClose={onClose} className="reactions-modal" фокусСначала="вкладка" вернутьФокус={document.getElementById(`msg-${messageId}`)}>
      <div className="reactions-layout">
        <div className="reactions-tabs" role="tablist" aria-label="Эмодзи" aria-orientation="vertical" onKeyDown={onTabsKey}>
          {tabs.map((tab) => (
            <button
              key={tab.emoji}
              id={`reaction-tab-${tab.emoji}`}
              type="button"
              role="tab"
              aria-selected={tab.emoji === selected}
              tabIndex={tab.emoji === selected ? 0 : -1}
              onClick={() => setSelected(tab.emoji)}
            >
              <span className="reaction-emoji">{tab.emoji}</span> <span>{countOf(tab)}</span>
            </button>
          ))}
        </div>
        <div className="reactions-list" role="list" aria-label="Отреагировавшие" onScroll={onScroll}>
          {listing.people.map((person) => (
            <div
              key={person.id}
              className="reactions-person"
              role="listitem"
              tabIndex={0}
              onKeyDown={(event) => {
                if (event.key === 'Delete' && (manage || person.id === me)) void removeOne(person.id);
              }}
            >
              <Avatar name={person.name} seed={person.id} src={person.avatar} size={32} />
              <span className="reactions-name">{person.name}</span>
              {person.username ? <span className="reactions-handle">@{person.username}</span> : null}
              {manage || person.id === me ? (
                <button type="button" className="link-button" onClick={() => void removeOne(person.id)}>
                  Убрать реакцию
                </button>
              ) : null}
            </div>
          ))}
          {skeleton && listing.loading ? <div className="reactions-skeleton" role="status" aria-label="Загружаем…" /> : null}
          {listing.error ? (
            <div className="reactions-error" role="alert">
              <p>{listing.error}</p>
              <button type="button" className="button" onClick={() => load(listing.people.length > 0 ? listing.next : null)}>
                Повторить
              </button>
            </div>
          ) : null}
          {!listing.loading && !listing.error && listing.people.length === 0 ? <p className="reactions-empty">{selected && tabs.length > 0 ? `Реакций с ${selected} больше нет` : 'Реакций пока нет'}</p> : null}
          {listing.next && !listing.loading ? (
            <button type="button" className="button reactions-more" onClick={() => load(listing.next)}>
              Показать ещё
            </button>
          ) : null}
        </div>
      </div>
      {manage && selectedCount > 0 ? (
        <div className="reactions-foot">
          <button type="button" className="button danger" onClick={() => void removeAll()}>
            Убрать у всех
          </button>
        </div>
      ) : null}
    </Modal>
  );
}
