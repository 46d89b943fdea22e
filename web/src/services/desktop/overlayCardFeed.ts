// The cards the in-game overlay shows, fed by the main page: direct messages as they arrive and the
// ring of an incoming call, at most three, the call first; and the count of notices that arrived
// while the main window had no focus.
import { create } from 'zustand';

export interface OverlayFeedCard {
  id: string;
  kind: 'dm' | 'call';
  channel: string;
  at: number;
  author: string;
  authorId: string;
  avatar: string | null;
  place: string;
  text: string;
}

export type DmNotice = Omit<OverlayFeedCard, 'kind'>;

export interface IncomingRing {
  channelId: string;
  author: string;
  authorId: string;
  avatar: string | null;
  at: number;
}

export const FEED_LIMIT = 3;
export const COUNT_LIMIT = 99;
const NAME_LIMIT = 96;
const TEXT_LIMIT = 280;
export const DM_FALLBACK_TEXT = 'Новое сообщение';
export const RING_TEXT = 'Входящий звонок';

// Characters, not UTF-16 units: a cut never splits a letter outside the basic plane. A text no
// longer in units than the limit is within it in characters too, and most are.
const cut = (text: string, limit: number): string => (text.length <= limit ? text : Array.from(text).slice(0, limit).join(''));

export const useOverlayCardFeed = create<{ cards: OverlayFeedCard[]; count: number }>(() => ({ cards: [], count: 0 }));

// The ring first, then the messages in the order given, at most three; one pass, since a burst of
// direct messages files a card for each of them.
function ordered(next: readonly OverlayFeedCard[]): OverlayFeedCard[] {
  const calls: OverlayFeedCard[] = [];
  const messages: OverlayFeedCard[] = [];
  for (const card of next) (card.kind === 'call' ? calls : messages).push(card);
  return calls.concat(messages).slice(0, FEED_LIMIT);
}

function setCards(next: OverlayFeedCard[]): void {
  useOverlayCardFeed.setState({ cards: ordered(next) });
}

/** A direct message's card, newest first; counted when the main window has no focus. */
export function notice(message: DmNotice, focused: boolean): void {
  const text = cut(message.text.trim(), TEXT_LIMIT) || DM_FALLBACK_TEXT;
  // Built key by key: a copy with a key added costs V8 microseconds, and a burst makes one per message.
  const card: OverlayFeedCard = {
    id: message.id,
    kind: 'dm',
    channel: message.channel,
    at: message.at,
    author: cut(message.author, NAME_LIMIT),
    authorId: message.authorId,
    avatar: message.avatar,
    place: cut(message.place, NAME_LIMIT),
    text,
  };
  const { cards, count } = useOverlayCardFeed.getState();
  useOverlayCardFeed.setState({ cards: ordered([card, ...cards.filter((held) => held.id !== card.id)]), count: focused ? count : Math.min(COUNT_LIMIT, count + 1) });
}

export function forget(messageIds: readonly string[]): void {
  setCards(useOverlayCardFeed.getState().cards.filter((card) => card.kind === 'call' || !messageIds.includes(card.id)));
}

/** Drops the message cards of those channels, and their ring too when `ring`. */
export function revoke(channelIds: readonly string[], ring = false): void {
  setCards(useOverlayCardFeed.getState().cards.filter((card) => !channelIds.includes(card.channel) || (card.kind === 'call' && !ring)));
}

/** Keeps only the message cards still worth showing: not read, not deleted, not of a blocked or ignored author. */
export function reconcile(state: { shown(card: OverlayFeedCard): boolean }): void {
  setCards(useOverlayCardFeed.getState().cards.filter((card) => card.kind === 'call' || state.shown(card)));
}

/** The ring card follows the incoming call: one while it rings, none after. */
export function syncCall(incoming: IncomingRing | null): void {
  const rest = useOverlayCardFeed.getState().cards.filter((card) => card.kind !== 'call');
  if (!incoming) return setCards(rest);
  const ringId = `call:${incoming.channelId}`;
  if (useOverlayCardFeed.getState().cards.some((card) => card.id === ringId)) return;
  const ring: OverlayFeedCard = { id: ringId, kind: 'call', channel: incoming.channelId, at: incoming.at, author: cut(incoming.author, NAME_LIMIT), authorId: incoming.authorId, avatar: incoming.avatar, place: '', text: RING_TEXT };
  setCards([ring, ...rest]);
}

export function resetCount(): void {
  useOverlayCardFeed.setState({ count: 0 });
}
