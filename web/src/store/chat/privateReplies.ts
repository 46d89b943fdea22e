// Replies a bot addressed to this person only, and the interactions still waiting for an answer.
import { create } from 'zustand';
import type { z } from 'zod';
import type { botPrivateReplySchema } from '../../shared/wire/bots';
import { loadWireValidation, checkSafely } from '../../shared/wireValidation';

const PER_CHANNEL = 5;
const CHANNELS = 20;
const PENDING = 10;
const SLOW_MS = 20_000;
const DROP_MS = 900_000;

export interface BotPrivateReply {
  id: string;
  accountId: string;
  guildId: string;
  channelId: string;
  interactionId: string;
  applicationId: string;
  installationId: string;
  installationVersion: number;
  tokenVersion: number;
  name: string;
  icon: string | null;
  body: unknown;
  deadline: number;
}

export interface PendingInteraction {
  interactionId: string;
  channelId: string;
  accountId: string;
  since: number;
  slow: boolean;
  [field: string]: unknown;
}

interface RepliesState {
  byChannel: Record<string, BotPrivateReply[]>;
  ждут: PendingInteraction[];
}

export const usePrivateReplyStore = create<RepliesState>()(() => ({ byChannel: {}, ждут: [] }));
let timer: ReturnType<typeof setTimeout> | null = null;

function arm(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  const { byChannel, ждут } = usePrivateReplyStore.getState();
  const deadlines = [
    ...Object.values(byChannel).flat().map((reply) => reply.deadline),
    ...ждут.map((item) => item.since + (item.slow ? DROP_MS : SLOW_MS)),
  ];
  if (deadlines.length === 0) return;
  timer = setTimeout(sweep, Math.max(0, Math.min(...deadlines) - Date.now()) + 50);
}

function sweep(): void {
  const now = Date.now();
  usePrivateReplyStore.setState((state) => ({
    byChannel: Object.fromEntries(
      Object.entries(state.byChannel)
        .map(([channel, list]) => [channel, list.filter((reply) => reply.deadline > now)] as const)
        .filter(([, list]) => list.length > 0),
    ),
    ждут: state.ждут.filter((item) => now - item.since < DROP_MS).map((item) => ({ ...item, slow: item.slow || now - item.since >= SLOW_MS })),
  }));
  arm();
}

export async function takePrivateReply(frame: unknown, accountId: string): Promise<void> {
  await loadWireValidation();
  const record = frame as { guildId?: unknown; reply?: unknown } | null;
  if (!record || typeof record.guildId !== 'string') return;
  const parsed = checkSafely('botPrivateReplySchema', record.reply);
  const data = parsed.success ? (parsed.data as z.infer<typeof botPrivateReplySchema>) : null;
  if (!data || data.expiresIn <= 0) return;
  const reply: BotPrivateReply = {
    id: data.id,
    accountId,
    guildId: record.guildId,
    channelId: data.channelId,
    interactionId: data.interactionId,
    applicationId: data.applicationId,
    installationId: data.installationId,
    installationVersion: data.installationVersion,
    tokenVersion: data.tokenVersion,
    name: data.name,
    icon: data.icon,
    body: data.body,
    deadline: Date.now() + data.expiresIn * 1000,
  };
  usePrivateReplyStore.setState((state) => {
    const list = [...(state.byChannel[reply.channelId] ?? []).filter((item) => item.id !== reply.id), reply].slice(-PER_CHANNEL);
    const others = Object.entries(state.byChannel).filter(([channel]) => channel !== reply.channelId);
    const kept = [...others, [reply.channelId, list] as const].slice(-CHANNELS);
    return { byChannel: Object.fromEntries(kept), ждут: state.ждут.filter((item) => item.interactionId !== reply.interactionId) };
  });
  arm();
}

/** The reply a bot gave to one call of this account in this channel, if it arrived. */
export function privateReplyTo(channelId: string, accountId: string, interactionId: string): BotPrivateReply | null {
  return (usePrivateReplyStore.getState().byChannel[channelId] ?? []).find((reply) => reply.accountId === accountId && reply.interactionId === interactionId) ?? null;
}

export function dropPrivateReply(channelId: string, id: string): void {
  usePrivateReplyStore.setState((state) => ({
    byChannel: { ...state.byChannel, [channelId]: (state.byChannel[channelId] ?? []).filter((reply) => reply.id !== id) },
  }));
}

export function addPendingInteraction(record: Omit<PendingInteraction, 'since' | 'slow'> & { interactionId: string; channelId: string; accountId: string }): void {
  usePrivateReplyStore.setState((state) => ({
    ждут: [...state.ждут.filter((item) => item.interactionId !== record.interactionId), { ...record, since: Date.now(), slow: false } as PendingInteraction].slice(-PENDING),
  }));
  arm();
}

export function dropPendingInteraction(interactionId: string): void {
  usePrivateReplyStore.setState((state) => ({ ждут: state.ждут.filter((item) => item.interactionId !== interactionId) }));
}

export function clearPrivateReplies(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  usePrivateReplyStore.setState({ byChannel: {}, ждут: [] });
}

export const usePrivateReplies = (channelId: string, accountId: string): BotPrivateReply[] =>
  usePrivateReplyStore((state) => state.byChannel[channelId] ?? EMPTY).filter((reply) => reply.accountId === accountId);
export const usePendingInteractions = (channelId: string, accountId: string): PendingInteraction[] =>
  usePrivateReplyStore((state) => state.ждут).filter((item) => item.channelId === channelId && item.accountId === accountId);
const EMPTY: BotPrivateReply[] = [];
