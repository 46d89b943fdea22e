// The further rows of a guild card's channels, roles and members: asked after the last row shown
// while the card's total says there are more, one page at a time for the whole card, never repeating
// a row. A new reading of the card starts them afresh; an answer for an older reading is dropped.
import { useState } from 'react';
import type { z } from 'zod';
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { cardChannelSchema, cardMemberSchema, cardRoleSchema, cardRowsSchema, type CardChannel, type CardMember, type CardRole, type GuildCard } from '../consoleWire';
import { BAD_DATA_TEXT } from '../useConsoleRead';

export type CardList = 'channels' | 'roles' | 'members';
type Rows = { channels: CardChannel[]; roles: CardRole[]; members: CardMember[] };

const PAGES = { channels: cardRowsSchema(cardChannelSchema), roles: cardRowsSchema(cardRoleSchema), members: cardRowsSchema(cardMemberSchema) };

/** The cursor a list's last row names. */
export function cardCursor<K extends CardList>(kind: K, row: Rows[K][number]): string {
  return kind === 'members' ? `${(row as CardMember).joinedAt}|${row.id}` : `${(row as CardChannel | CardRole).position ?? 0}|${row.id}`;
}

const totalOf = (card: GuildCard, kind: CardList): number | undefined => (kind === 'channels' ? card.channelCount : kind === 'roles' ? card.roleCount : card.memberCount);

interface Pages {
  /** The card reading these rows continue. */
  basis: number;
  extra: Rows;
  ended: Record<CardList, boolean>;
  loading: CardList | null;
  failed: { kind: CardList; text: string } | null;
}

const fresh = (basis: number): Pages => ({ basis, extra: { channels: [], roles: [], members: [] }, ended: { channels: false, roles: false, members: false }, loading: null, failed: null });

export function useCardPages(guildId: string, card: GuildCard, version: number) {
  const [kept, setKept] = useState<Pages>(() => fresh(version));
  const pages = kept.basis === version ? kept : fresh(version);
  const rows = <K extends CardList>(kind: K): Rows[K] => [...((kind === 'roles' ? (card.roles ?? []) : card[kind]) as Rows[K]), ...(pages.extra[kind] as Rows[K])] as Rows[K];
  const hasMore = (kind: CardList): boolean => !pages.ended[kind] && (totalOf(card, kind) ?? 0) > rows(kind).length;

  const more = async (kind: CardList) => {
    const shown = rows(kind);
    const last = shown.at(-1);
    if (pages.loading !== null || !last || !hasMore(kind)) return;
    setKept({ ...pages, loading: kind, failed: null });
    const query = new URLSearchParams({ вид: kind, cursor: cardCursor(kind, last) });
    // Not retried by itself: the button offers "ещё раз".
    const outcome = await запрос(`/api/admin/guilds/${encodeURIComponent(guildId)}/rows?${query}`, undefined, { retry: false });
    const parsed = outcome.ok ? (PAGES[kind] as z.ZodType<{ строки: { id: string }[]; курсор: string | null }>).safeParse(await outcome.json()) : null;
    setKept((state) => {
      if (state.basis !== version || state.loading !== kind) return state;
      if (!parsed?.success) return { ...state, loading: null, failed: { kind, text: outcome.ok ? BAD_DATA_TEXT : текстНеЗагрузилось(outcome) } };
      const known = new Set([...shown, ...state.extra[kind]].map((row) => row.id));
      const added = parsed.data.строки.filter((row) => !known.has(row.id));
      return { ...state, loading: null, extra: { ...state.extra, [kind]: [...state.extra[kind], ...added] }, ended: { ...state.ended, [kind]: parsed.data.курсор === null || added.length === 0 } };
    });
  };

  return { rows, hasMore, more: (kind: CardList) => void more(kind), loading: pages.loading, failed: pages.failed };
}
