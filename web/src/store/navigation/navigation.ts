// Moving between the views of the store. Every move closes popovers and records where the user now
// wants to be, so that a late guild load changes the view only while that is still the wish.
import { firstReadable, selectGuild, isReadableChannel, rememberedChannel } from '../guilds';
import { selectChannel, reportViewing } from '../chat';
import { closePopovers, moveTo, navigationGuard, noteBoostsOpening, noteSubscriptionOpening } from '../view';
import { app } from '../core/useApp';
import type { View } from '../view';
import { rememberedView } from '../core/viewMemory';

function move(view: View, guildId: string | null = null): void {
  closePopovers();
  navigationGuard.mark(view, guildId);
  moveTo({ view, удержанаВРейке: null });
}

export const goHome = (): void => move('home');
export const goAdmin = (): void => move('admin');
export const goSupport = (): void => move('support');

export function openSubscription(): void {
  const from = app().view;
  move('subscription');
  noteSubscriptionOpening(from);
}

export function openBoosts(guildId?: string): void {
  const from = app().view;
  move('boosts');
  noteBoostsOpening(guildId ?? null, from);
}

/** Back to the loaded guild; its channel stays when kept or still there, else the first readable one. */
export function goGuild(keepChannel = false): void {
  const guild = app().guild;
  if (!guild) return;
  move('guild', guild.id);
  moveTo({ currentGuildId: guild.id });
  const channelId = app().currentChannelId;
  if (keepChannel || (channelId !== null && guild.channels.some((channel) => channel.id === channelId))) {
    reportViewing();
    return;
  }
  const first = firstReadable(guild, rememberedChannel(guild.id));
  if (first) selectChannel(first, { сервером: true });
}

let jumps = 0;
export function requestJump(channelId: string, messageId: string): void {
  jumps += 1;
  moveTo({ jumpTo: { channelId, messageId, nonce: jumps } });
}

export function clearJump(nonce: number): void {
  moveTo((state) => (state.jumpTo?.nonce === nonce ? { jumpTo: null } : {}));
}

/** At the start of a session: back to the guild place of the tab's view memory (a DM is the DM load's). */
export async function restorePlace(): Promise<void> {
  const place = rememberedView();
  if (place.view !== 'guild' || !place.currentGuildId) return;
  const guildId = place.currentGuildId;
  const channelId = place.currentChannelId ?? null;
  navigationGuard.mark('guild', guildId, channelId);
  const loading = selectGuild(guildId, false, channelId !== null);
  const destination = navigationGuard.latest();
  await loading;
  const state = app();
  if (!navigationGuard.current(destination) || !channelId || state.guild?.id !== guildId || state.currentChannelId === channelId) return;
  const channel = state.guild.channels.find((item) => item.id === channelId);
  const target = channel && channel.type === 'text' && isReadableChannel(state.guild, channel) ? channelId : firstReadable(state.guild, rememberedChannel(guildId));
  if (target) selectChannel(target, { сервером: target !== channelId });
}
