// What a signed-in session does besides the gateway: the first load, the page's focus and
// visibility, staff counts, and the duties of a gateway that comes (back) up.
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { watchWindowActive } from '../../services/desktop/windowActive';
import { loadBootstrap, loadSlicesApart } from './bootstrap';
import { learnChannelGuilds, restoreDrafts, подтянутьЛенту, markRead, selectChannel, видимаяЛента, loadMutes, reportViewing, loadUnread } from '../chat';
import { loadAdminAttention, loadFriends, loadSupportUnread, loadDms, startPresenceOver } from '../people';
import { selectGuild } from '../guilds';
import { captureSessionOwner } from '../../services/session/useSession';
import { sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { readLocal } from '../core/localWrites';
import { restorePlace } from '../navigation';
import { app } from '../core/useApp';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const STALE_PAGE_MS = 12 * 3_600_000;

export async function firstLoad(): Promise<void> {
  const owner = captureSessionOwner();
  // A bootstrap cut short by the end of the session is no failure to make up for.
  if (!(await loadBootstrap()) && owner()) await loadSlicesApart();
}

/** Drafts and the channel map saved on this device, and the place of the tab's view memory. */
export function restoreSaved(): void {
  restoreDrafts();
  const saved = readLocal<unknown>(STORAGE_KEYS.channelGuild, null);
  if (saved && typeof saved === 'object' && !Array.isArray(saved)) {
    const channelGuild = Object.fromEntries(Object.entries(saved).filter(([, guild]) => typeof guild === 'string')) as Record<string, string>;
    learnChannelGuilds(channelGuild, 'kept');
  }
  void restorePlace();
}

export function loadStaffCounts(): void {
  if (me()?.isAdmin === true) void loadAdminAttention();
}

/** The window becoming active marks the visible channel read; every change re-reports the viewed channel. */
export function watchPage(): () => void {
  let started = false;
  const stopActive = watchWindowActive((active) => {
    if (!started) return void (started = true);
    const visible = видимаяЛента(app());
    if (active && visible) markRead(visible);
    reportViewing();
  });
  const askPermission = () => {
    if (!isDesktopShell() && typeof Notification !== 'undefined' && Notification.permission === 'default') void Notification.requestPermission().catch(() => undefined);
  };
  window.addEventListener('pointerdown', askPermission, { once: true });
  return () => {
    stopActive();
    window.removeEventListener('pointerdown', askPermission);
  };
}

/** Each time the gateway comes up: a visible channel loaded more than 12 hours ago is loaded again. */
export function reloadStaleVisible(): void {
  const visible = видимаяЛента(app());
  if (visible && app().messages[visible] && Date.now() - (app().подписаноВ[visible] ?? 0) > STALE_PAGE_MS) void подтянутьЛенту(visible);
}

/** A reconnect: the picture of people is rebuilt, the slices reloaded, the open place refreshed. */
export function afterReconnect(): void {
  const user = me()?.steamId64;
  const idle = user !== undefined && app().activity[user]?.idle === true;
  startPresenceOver(idle && user ? { [user]: { idle: true } } : {});
  if (idle) sendFrame({ t: 'presence:idle', d: { idle: true } });
  const owner = captureSessionOwner();
  void loadBootstrap().then((handled) => {
    if (handled || !owner()) return;
    void loadDms();
    void loadFriends();
    void loadUnread();
    void loadMutes();
    void loadSupportUnread();
  });
  loadStaffCounts();
  const state = app();
  // A guild still opening brings a fresh answer of its own; refreshing the held one would cancel it.
  if (state.guild && state.guildLoading === null) void selectGuild(state.guild.id, true);
  const visible = видимаяЛента(state);
  if (visible) selectChannel(visible, { сервером: true });
}
