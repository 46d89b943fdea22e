// The snapshot the main window sends the overlay host: who is in the call and speaking, the cards
// still to show with the time each has left, and how the overlay looks, within the limits the host
// checks, so that a long name never costs the whole snapshot.
import type { OverlayFeedCard } from '../../services/desktop/overlayCardFeed';
import type { OverlaySettings } from '../../services/desktop/overlaySettings';

export type OverlayTheme = 'amber' | 'ash' | 'onyx' | 'light' | 'system';

export interface CallMember {
  userId: string;
  name: string;
  speaking: boolean;
  muted: boolean;
  deafened: boolean;
  self: boolean;
}

export interface CallView {
  channelId: string;
  channel: string;
  reconnecting: boolean;
  selfMuted: boolean;
  selfDeafened: boolean;
  members: CallMember[];
}

export interface SnapshotInput {
  session: [number, number];
  seq: number;
  owner: string | null;
  settings: OverlaySettings;
  theme: OverlayTheme;
  watch: string[];
  call: CallView | null;
  cards: OverlayFeedCard[];
  count: number;
  now: number;
}

export const CAPSULE_ROWS = 4;
export const RING_MS = 25_000;
export const MESSAGE_MS = 6_000;
const TEXT_BYTES = 384;
const ID_BYTES = 128;
const WATCH_LIMIT = 1024;
const WATCH_BYTES = 256;

const encoder = new TextEncoder();
const bytes = (text: string): number => encoder.encode(text).length;

// The longest whole-character prefix of at most `limit` UTF-8 bytes.
function clip(text: string, limit: number): string {
  if (bytes(text) <= limit) return text;
  let out = '';
  let used = 0;
  for (const char of text) {
    used += bytes(char);
    if (used > limit) break;
    out += char;
  }
  return out;
}

function voiceOf(call: CallView | null, settings: OverlaySettings) {
  if (!call || !call.channelId || bytes(call.channelId) > ID_BYTES) return null;
  const members = call.members.filter((member) => member.userId && bytes(member.userId) <= ID_BYTES);
  const speaking = members.filter((member) => member.speaking);
  const ordered = settings.onlySpeaking ? speaking : [...speaking, ...members.filter((member) => !member.speaking)];
  const shown = ordered.slice(0, settings.onlySpeaking ? CAPSULE_ROWS : settings.maxRows);
  return {
    channelId: call.channelId,
    channel: clip(call.channel, TEXT_BYTES),
    link: call.reconnecting ? 'lost' : 'ok',
    members: shown.map((member) => ({ ...member, name: clip(member.name, TEXT_BYTES), avatar: null })),
    hidden: members.length - shown.length,
    selfState: call.selfDeafened ? 'deafened' : call.selfMuted ? 'muted' : null,
  };
}

function deckOf(cards: OverlayFeedCard[], settings: OverlaySettings, now: number) {
  const messagesShown = settings.messages !== 'off' && !settings.quiet;
  return cards
    .filter((card) => card.kind === 'call' || messagesShown)
    .map((card) => ({ card, remainingMs: Math.max(0, Math.round((card.kind === 'call' ? RING_MS : MESSAGE_MS) - Math.max(0, now - card.at))) }))
    .filter(({ remainingMs }) => remainingMs > 0)
    .map(({ card, remainingMs }) => ({ remainingMs, id: card.id, kind: card.kind, author: card.author, authorId: card.authorId, place: card.place, text: card.text, avatar: card.avatar }));
}

/** The `overlay_push` payload; switched on only with the overlay enabled and someone signed in. */
export function buildOverlayPush(input: SnapshotInput) {
  const { settings } = input;
  const enabled = settings.enabled && input.owner !== null && input.owner !== '' && bytes(input.owner) <= ID_BYTES;
  const watch = enabled ? [...new Set(input.watch.filter((exe) => bytes(exe) <= WATCH_BYTES))].slice(0, WATCH_LIMIT) : [];
  return {
    session: input.session,
    seq: input.seq,
    enabled,
    settings: {
      owner: enabled ? input.owner : null,
      watch,
      display: {
        onlySpeaking: settings.onlySpeaking,
        opacity: settings.opacity,
        voiceCorner: settings.onlySpeaking ? settings.islandAt : settings.voiceCorner,
        toastCorner: settings.toastCorner,
        theme: input.theme,
      },
      maxRows: settings.onlySpeaking ? 0 : settings.maxRows,
    },
    voice: enabled ? voiceOf(input.call, settings) : null,
    deck: enabled ? deckOf(input.cards, settings, input.now) : [],
    count: Math.min(99, Math.max(0, Math.floor(input.count))),
  };
}

export type OverlayPush = ReturnType<typeof buildOverlayPush>;
