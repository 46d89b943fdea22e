// What the frame does once after it mounts: the store's start, the call restored after a reload,
// the address and history, the tab badge, the presence, idle and game reports, the preloads and the
// theme migration.
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { startHistorySync } from './historySync';
import { CALL_PRELOADS, START_PRELOADS, installHoverPreload, preloadInIdle } from '../../kit/idlePreload';
import { isNarrow } from '../../kit/narrow';
import { installShortcuts } from './shortcuts/installShortcuts';
import { разобратьПутьКанала } from '../../shared/messages';
import { installTabBadge } from '../../window/tabBadgeInstall';
import { installShellBadge } from './shellBadge';
import { takeStartQuery } from './startQuery';
import { preloadChunk } from '../../kit/chunks';
import { applyAppearance, applyCosmetics } from '../../kit/appearance';
import { installRangeFill } from '../../kit/rangeFill';
import { installLongPress } from '../menus';
import { listenGuildSettings } from '../../window/guildSettingsOpen';
import { reportIdleness } from './idleReport';
import { installOverlayScrollbars } from '../../kit/overlayScrollbars';
import { restoreVoiceHotkeys, useVoice } from '../../store/voice';
import { followAfkRule } from './afkRule';
import { installGameReport } from './gameReport';
import { installCallQuestions } from './callQuestions';

const PRESENCE_EVERY_MS = 5 * 60_000;

const CHECK_AT_MOST = 100;

/** Asks the gateway which of the people shown online still are (the open server's first); it answers with the ones gone. */
export function сверитьПрисутствие(): void {
  const state = store.useApp.getState();
  const online = new Set(Object.entries(state.presence).flatMap(([id, up]) => (up ? [id] : [])));
  const members = state.view === 'guild' ? (state.guild?.members ?? []).map((member) => member.steamId64).filter((id) => online.has(id)) : [];
  const ids = [...new Set([...members, ...online])].slice(0, CHECK_AT_MOST);
  const guildId = state.view === 'guild' ? state.guild?.id : undefined;
  if (ids.length > 0) store.sendFrame({ t: 'presence:check', d: { ids, ...(guildId ? { guildId } : {}) } });
}
const HIDDEN_LONG_MS = 60_000;

function presenceRecheck(): () => void {
  let hiddenAt: number | null = null;
  const timer = setInterval(() => {
    if (document.visibilityState === 'visible') сверитьПрисутствие();
  }, PRESENCE_EVERY_MS);
  const onVisibility = () => {
    if (document.visibilityState === 'hidden') hiddenAt = Date.now();
    else if (hiddenAt !== null && Date.now() - hiddenAt >= HIDDEN_LONG_MS) сверитьПрисутствие();
    if (document.visibilityState === 'visible') hiddenAt = null;
  };
  document.addEventListener('visibilitychange', onVisibility);
  return () => {
    clearInterval(timer);
    document.removeEventListener('visibilitychange', onVisibility);
  };
}

/** Threads chunk when a text channel that may have threads is open; again on every change and online. */
function threadsPreload(): () => void {
  const check = () => {
    const state = store.useApp.getState();
    const channel = state.view === 'guild' ? state.guild?.channels.find((item) => item.id === state.currentChannelId) : undefined;
    if (channel?.type === 'text') preloadChunk('ветки');
  };
  check();
  const stop = store.useApp.subscribe(check);
  window.addEventListener('online', check);
  return () => {
    stop();
    window.removeEventListener('online', check);
  };
}

/** The user's appearance on the page, again on every change of their settings. */
function followAppearance(): () => void {
  let shown: unknown = null;
  const apply = () => {
    const settings = useSession.getState().user?.settings ?? null;
    if (settings === shown) return;
    shown = settings;
    if (!settings) return;
    applyAppearance(settings);
    applyCosmetics(settings);
  };
  apply();
  return useSession.subscribe(apply);
}

export function migrateTheme(): void {
  const settings = useSession.getState().user?.settings ?? {};
  const epoch = settings.themeEpoch;
  if (typeof epoch === 'number' && epoch >= 1) return;
  // The save shows the new values itself; writing them first would leave it nothing to send.
  void store.saveSettings({ theme: 'ash', themeEpoch: 1 });
}

export function startFrame(): () => void {
  const start = разобратьПутьКанала(location.pathname + location.search);
  store.init();
  const user = useSession.getState().user;
  if (user?.notices) store.seedNotices(user.notices);
  const staff = user?.isAdmin === true;
  takeStartQuery(staff);
  migrateTheme();
  restoreVoiceHotkeys();
  void useVoice.getState().restore();
  useVoice.getState().warmSfu();
  const stops = [followAppearance(), startHistorySync(isNarrow, start), installTabBadge(), installShellBadge(), presenceRecheck(), installHoverPreload(), threadsPreload(), installRangeFill(), installLongPress(), installOverlayScrollbars(), listenGuildSettings(), reportIdleness(), installGameReport(), followAfkRule(), installShortcuts(), installCallQuestions()];
  stops.push(preloadInIdle(staff ? [...START_PRELOADS, 'админка'] : START_PRELOADS), preloadInIdle(CALL_PRELOADS));
  return () => stops.forEach((stop) => stop());
}
