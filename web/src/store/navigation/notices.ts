// Opening a toast's place, and the service notices shown above the chat.
import { запрос } from '../../services/api/apiClient';
import { selectGuild } from '../guilds';
import { selectChannel, selectDm } from '../chat';
import { goGuild } from './navigation';
import { navigationGuard, closePopovers, dismissToast, dropNotice, setNotices } from '../view';
import type { Toast } from '../core/types';
import { app } from '../core/useApp';
import { показатьЧатГолосового } from '../calls';

/** Removes the toast and goes to its place: the DM, or the guild channel (a voice room's chat). */
export async function openToast(toast: Toast): Promise<void> {
  dismissToast(toast.id);
  const target = toast.target;
  if (!target) return;
  closePopovers();
  if (target.kind === 'dm') return selectDm(target.dmId);
  const { guildId, channelId } = target;
  if (app().guild?.id === guildId) goGuild(true);
  else {
    navigationGuard.mark('guild', guildId, channelId);
    // The toast names the channel: the guild must not open (and mark read) its first one on the way.
    const loading = selectGuild(guildId, false, true);
    const destination = navigationGuard.latest();
    await loading;
    if (!navigationGuard.current(destination) || app().guild?.id !== guildId) return;
  }
  const voice = app().guild?.channels.find((channel) => channel.id === channelId)?.type === 'voice';
  if (voice) показатьЧатГолосового(channelId);
  else selectChannel(channelId);
}

type Notice = Record<string, unknown> & { id: string };
const isNotice = (value: unknown): value is Notice => typeof (value as { id?: unknown } | null)?.id === 'string';

export function seedNotices(list: readonly unknown[]): void {
  setNotices(list.filter(isNotice));
}

export function closeNotice(id: string): void {
  dropNotice(id);
  void запрос(`/api/notices/${encodeURIComponent(id)}/read`, { method: 'POST' });
}
