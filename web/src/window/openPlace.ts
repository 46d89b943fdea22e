// Opening a place from a link, a notification or a history step. One opening is current per
// account: a newer one, a sign-out or an account switch leaves the older one's answers unused.
import { запрос } from '../services/api/apiClient';
import { captureSessionOwner } from '../services/session/useSession';
import type { MessagePlace } from '../shared/messages';
import * as store from '../store';
import { notice } from '../kit/notice';

export const FOREIGN_DM_TEXT = 'Этой переписки у вас нет — ссылка устарела';
export const FOREIGN_SERVER_TEXT = 'Этот канал на сервере, которого у вас нет';
export const NO_CHANNEL_TEXT = 'Канала больше нет — ссылка устарела';
export const LOCKED_CHANNEL_TEXT = 'Этот канал закрыт для вас';
const TRY_AGAIN_TEXT = 'Ссылка не открылась — нажмите ещё раз.';

let current = 0;

const refuse = (text: string) => notice(text, 'ссылка', 'отказ');

type PlaceKey = string;
const placeKey = (): PlaceKey => {
  const { view, currentGuildId, currentDmId, currentChannelId } = store.useApp.getState();
  return `${view}|${currentGuildId}|${currentDmId}|${currentChannelId}`;
};

interface Options {
  signal?: AbortSignal;
  current?: () => boolean;
  сервером?: boolean;
}

interface DoorAnswer {
  guildId?: unknown;
  name?: unknown;
  icon?: unknown;
  members?: unknown;
  badge?: unknown;
  channelId?: unknown;
  error?: unknown;
}

function fallBack(): void {
  const guild = store.useApp.getState().guild;
  const first = guild ? store.firstReadable(guild) : null;
  if (first) store.selectChannel(first, { сервером: true });
  else store.goHome();
}

/** Opens the place; resolves once it is open, refused, or overtaken by a newer move. */
export async function открытьКанал(place: MessagePlace, options: Options = {}): Promise<void> {
  const number = (current += 1);
  const owner = captureSessionOwner();
  let expected: PlaceKey | null = null;
  const alive = () =>
    number === current && owner() && !options.signal?.aborted && (options.current?.() ?? true) && (expected === null || expected === placeKey());
  const settle = () => {
    expected = placeKey();
  };

  if (!place.guildId) {
    if (!store.useApp.getState().dms.some((dm) => dm.id === place.channelId)) {
      await store.ждатьСтарт(options.signal);
      if (!alive()) return;
      await store.loadDms();
      if (!alive()) return;
    }
    if (!store.useApp.getState().dms.some((dm) => dm.id === place.channelId)) return refuse(FOREIGN_DM_TEXT);
    store.selectDm(place.channelId);
    if (place.messageId) store.requestJump(place.channelId, place.messageId);
    return;
  }

  const guildId = place.guildId;
  if (!store.useApp.getState().guilds.some((guild) => guild.id === guildId)) {
    await store.ждатьСтарт(options.signal);
    if (!alive()) return;
    if (!store.useApp.getState().guilds.some((guild) => guild.id === guildId)) await store.loadGuilds();
    if (!alive()) return;
  }
  if (!store.useApp.getState().guilds.some((guild) => guild.id === guildId)) {
    const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/door`);
    if (!alive()) return;
    const body = ((await outcome.json().catch(() => null)) ?? {}) as DoorAnswer;
    if (!alive()) return;
    if (outcome.ok && typeof body.guildId === 'string') {
      store.показатьДверьСервера({
        guildId: body.guildId,
        name: typeof body.name === 'string' ? body.name : '',
        icon: typeof body.icon === 'string' ? body.icon : null,
        members: typeof body.members === 'number' ? body.members : null,
        badge: typeof body.badge === 'string' ? body.badge : null,
        channelId: typeof body.channelId === 'string' ? body.channelId : place.channelId,
      });
      return;
    }
    if (outcome.status === 404 && body.error === 'closed') return refuse(FOREIGN_SERVER_TEXT);
    return refuse(`${outcome.почему ?? 'Сервис не ответил.'} ${TRY_AGAIN_TEXT}`);
  }

  const state = store.useApp.getState();
  if (state.currentGuildId !== guildId || state.guild?.id !== guildId || state.guildLoading !== null) {
    await store.selectGuild(guildId, false, true);
    if (!alive()) return;
  }
  store.goGuild(true);
  settle();
  const guild = store.useApp.getState().guild;
  if (!guild || guild.id !== guildId) return finish();
  const channel = guild.channels.find((item) => item.id === place.channelId);
  if (!channel) {
    refuse(NO_CHANNEL_TEXT);
    fallBack();
    return finish();
  }
  if (!store.isReadableChannel(guild, channel)) {
    refuse(LOCKED_CHANNEL_TEXT);
    fallBack();
    return finish();
  }
  if (channel.type === 'voice') {
    if (place.messageId) {
      store.показатьЧатГолосового(channel.id);
      store.requestJump(channel.id, place.messageId);
    } else {
      fallBack();
      store.openCallOverlay();
    }
    return finish();
  }
  store.selectChannel(channel.id, { сервером: options.сервером });
  settle();
  if (place.threadId) await store.openThread(place.threadId, channel.id, true);
  if (place.messageId) store.requestJump(place.threadId ?? channel.id, place.messageId);
  finish();
}

function finish(): void {
  const state = store.useApp.getState();
  if ((state.view === 'guild' && !state.guild) || (state.view === 'dm' && !state.currentDmId)) store.goHome();
}

