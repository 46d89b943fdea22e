// What a person may do with webhooks where: which channels they manage, where a new one goes, the
// reason creating is refused, and how the channels are grouped and ordered.
import { can, PERM } from '../../../shared/permissionBits';
import type { ChannelWebhook, Integrations } from '../../../shared/wire/bots';
import { botErrorText } from '../../chat';

export const WEBHOOKS_PER_CHANNEL = 10;

export interface WebhookRow {
  id: string;
  serviceId: string;
  name: string;
  icon: string | null;
  channelId: string;
  channelName: string;
  createdBy: string | null;
  createdByName: string | null;
  createdAt: string;
  lastUsedAt: string | null;
  tokenActive: boolean;
  tokenVersion: number;
  urlStored: boolean;
  disabled: boolean;
}

export interface WebhookChannel {
  id: string;
  name: string;
  type: 'text' | 'voice';
  categoryId: string | null;
  position: number;
  mask: number;
}

export interface ChannelGroup {
  name: string;
  channels: WebhookChannel[];
}

export const manages = (channel: WebhookChannel): boolean => can(channel.mask, PERM.VIEW_CHANNEL + PERM.MANAGE_WEBHOOKS);
export const mayPostIn = (channel: WebhookChannel): boolean => manages(channel) && can(channel.mask, PERM.SEND_MESSAGES);

export const rowOfChannel = (hook: ChannelWebhook, channelId: string, channelName: string): WebhookRow => ({
  id: hook.id,
  serviceId: hook.serviceId,
  name: hook.name,
  icon: hook.icon,
  channelId: hook.channelId ?? channelId,
  channelName,
  createdBy: hook.ownerId || null,
  createdByName: hook.ownerName,
  createdAt: hook.createdAt,
  lastUsedAt: hook.lastUsedAt,
  tokenActive: hook.tokenActive,
  tokenVersion: hook.tokenVersion,
  urlStored: hook.urlStored,
  disabled: hook.disabled,
});

export const rowsOfIntegrations = (webhooks: NonNullable<Integrations['webhooks']>): WebhookRow[] => webhooks.map((hook) => ({ ...hook }));

export const newestFirst = (rows: readonly WebhookRow[]): WebhookRow[] => [...rows].sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));

/** Manageable chat channels: those without a (living) category first, then by category position. */
export function channelGroups(channels: readonly WebhookChannel[], categories: readonly { id: string; name: string; position: number }[]): ChannelGroup[] {
  const known = new Map(categories.map((category) => [category.id, category]));
  const byPosition = (a: { position: number }, b: { position: number }) => a.position - b.position;
  const mine = channels.filter(manages);
  const loose = mine.filter((channel) => channel.categoryId === null || !known.has(channel.categoryId)).sort(byPosition);
  const groups = [...known.values()].sort(byPosition).map((category) => ({ name: category.name, channels: mine.filter((channel) => channel.categoryId === category.id).sort(byPosition) }));
  return [{ name: 'Без категории', channels: loose }, ...groups].filter((group) => group.channels.length > 0);
}

const countIn = (rows: readonly WebhookRow[], channelId: string) => rows.filter((row) => row.channelId === channelId).length;

/** Where a new webhook goes, or the code of why none can be made. */
export function creationTarget(mode: 'guild' | 'channel', groups: readonly ChannelGroup[], rows: readonly WebhookRow[], own: WebhookChannel | null): { channel: WebhookChannel } | { refusal: string } {
  if (mode === 'channel') {
    if (!own) return { refusal: 'bot_webhook_no_channel' };
    if (countIn(rows, own.id) >= WEBHOOKS_PER_CHANNEL) return { refusal: 'bot_webhook_channel_full' };
    if (!mayPostIn(own)) return { refusal: 'bot_webhook_no_send' };
    return { channel: own };
  }
  const creatable = groups.flatMap((group) => group.channels).filter(mayPostIn);
  if (creatable.length === 0) return { refusal: 'bot_webhook_no_channel' };
  const free = creatable.find((channel) => countIn(rows, channel.id) < WEBHOOKS_PER_CHANNEL);
  return free ? { channel: free } : { refusal: 'bot_webhook_all_full' };
}

/** Why a channel cannot take this webhook when moved, or null. */
export function moveHint(channel: WebhookChannel, row: WebhookRow, rows: readonly WebhookRow[]): string | null {
  if (channel.id === row.channelId) return null;
  if (countIn(rows, channel.id) >= WEBHOOKS_PER_CHANNEL) return '10 из 10';
  if (!mayPostIn(channel)) return 'нельзя писать';
  return null;
}

export const refusalText = (refusal: string): string => botErrorText(refusal);
