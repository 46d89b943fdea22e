// Frames of the older ring protocol of direct calls, join requests, staff alerts and the resync
// signals, which the dispatcher hands here.
import { loadGuilds } from './guildActions';
import { me } from './link';
import { loadDms, принятьDmSync } from './social';
import { служебныйТост } from './toasts';
import { app, setApp } from './useApp';

type D = Record<string, unknown>;
const str = (value: unknown): value is string => typeof value === 'string';
const RING_MEMORY_MS = 120_000;
const RING_MS = 30_000;
const SENT_RING_MS = 32_000;

const seenRings = new Map<string, { ringAt: number; at: number }[]>();
const cancels = new Map<string, { through: number; at: number }>();
let incomingTimer: ReturnType<typeof setTimeout> | null = null;

function clearIncoming(channelId: string): void {
  setApp((state) => (state.incomingCall?.channelId === channelId ? { incomingCall: null } : {}));
}

function onRing(d: D): void {
  if (!str(d.channelId) || !d.from || typeof d.from !== 'object') return;
  const channelId = d.channelId;
  const from = d.from as D;
  const ringAt = typeof d.ringAt === 'number' ? d.ringAt : Date.now();
  if (from.id === me()?.steamId64) return;
  const now = Date.now();
  const cancel = cancels.get(channelId);
  if (cancel && now - cancel.at < RING_MEMORY_MS && ringAt <= cancel.through) return;
  const seen = (seenRings.get(channelId) ?? []).filter((ring) => now - ring.at < RING_MEMORY_MS);
  if (seen.some((ring) => ring.ringAt === ringAt)) return;
  seenRings.set(channelId, [...seen, { ringAt, at: now }]);
  const shown = app().incomingCall;
  if (shown?.channelId === channelId && typeof shown.ringAt === 'number' && shown.ringAt > ringAt) return;
  if (!app().dms.some((dm) => dm.id === channelId)) void loadDms();
  setApp({ incomingCall: { channelId, callId: d.callId, ringAt, from } });
  if (incomingTimer !== null) clearTimeout(incomingTimer);
  incomingTimer = setTimeout(() => clearIncoming(channelId), Math.max(0, Math.min(RING_MS, ringAt + RING_MS - Date.now())));
}

function onRingCancel(d: D): void {
  if (!str(d.channelId)) return;
  const channelId = d.channelId;
  const ringAt = typeof d.ringAt === 'number' ? d.ringAt : null;
  const known = cancels.get(channelId);
  cancels.set(channelId, { through: Math.max(ringAt ?? 0, known?.through ?? 0), at: Date.now() });
  if (cancels.size > 256) cancels.delete(cancels.keys().next().value as string);
  const shown = app().incomingCall;
  if (shown?.channelId === channelId && ringAt !== null && typeof shown.ringAt === 'number' && shown.ringAt > ringAt) return;
  if (ringAt === null) seenRings.delete(channelId);
  setApp((state) => {
    const звоним = { ...state.звоним };
    delete звоним[channelId];
    return { звоним };
  });
  clearIncoming(channelId);
}

function names(channelId: string, ids: readonly string[]): string[] {
  const state = app();
  const dm = state.dms.find((item) => item.id === channelId);
  return ids.map((id) => state.friendNicknames[id] ?? dm?.members.find((member) => member.steamId64 === id)?.name ?? '').filter((name) => name !== '');
}

export const ЕЩЁ: Record<string, (d: D) => void> = {
  'call:ring': onRing,
  'call:ring-cancel': onRingCancel,
  'call:ring-ended': (d) => {
    if (!str(d.channelId) || !str(d.userId)) return;
    setApp((state) => {
      const channel = { ...(state.звоним[d.channelId as string] ?? {}) };
      delete channel[d.userId as string];
      return { звоним: { ...state.звоним, [d.channelId as string]: channel } };
    });
  },
  'call:ring-sent': (d) => {
    if (!str(d.channelId) || !Array.isArray(d.userIds)) return;
    const channelId = d.channelId;
    const all = d.всё === true;
    const ids = d.userIds.filter(str);
    setApp((state) => {
      const channel = all ? {} : { ...(state.звоним[channelId] ?? {}) };
      for (const id of ids) channel[id] = { до: Date.now() + SENT_RING_MS, ...(all ? {} : { повтор: true }) };
      return { звоним: { ...state.звоним, [channelId]: channel } };
    });
    if (all || app().currentDmId === channelId) return;
    const list = names(channelId, ids);
    const dm = app().dms.find((item) => item.id === channelId);
    служебныйТост(`ring-sent:${channelId}`, 'Звонок', list.length > 0 ? `Звоним: ${list.join(', ')}` : 'Звоним', { where: dm?.name ?? '' });
  },
  'call:ring-missed': (d) => {
    if (str(d.channelId)) clearIncoming(d.channelId);
  },
  'call:drop': (d) => {
    if (!str(d.channelId)) return;
    if (d.dm === true) {
      const minutes = typeof d.minutes === 'number' ? d.minutes : 3;
      setApp((state) => ({
        ephemeral: { ...state.ephemeral, [d.channelId as string]: { text: `Вы оставались в звонке одни больше ${minutes} минут, поэтому мы его завершили.`, at: Date.now() } },
      }));
    } else setApp({ причинаКонцаЗвонка: 'одни' });
  },
  'voice:load': (d) => {
    const someoneShares = Object.values(app().voiceStates).some((roster) => roster.some((user) => user.sharing && user.id !== me()?.steamId64));
    if (d.heavy === true && someoneShares) {
      служебныйТост('voice-load', 'Голосовой канал', 'Сервер голоса сейчас нагружен — чужие показы экрана временно в облегчённом качестве');
    }
  },
  'join-requests:changed': (d) => {
    if (!str(d.guildId)) return;
    const guild = app().guilds.find((item) => item.id === d.guildId);
    if (d.added && guild) {
      служебныйТост(`join-review-${guild.id}`, guild.name, 'Новая заявка на вступление ждёт рассмотрения.', {
        действие: {
          label: 'Рассмотреть заявку',
          сделать: () => window.dispatchEvent(new CustomEvent('quoval:guild-settings', { detail: { guildId: guild.id, section: 'requests' } })),
        },
      });
    }
    if (app().currentGuildId === d.guildId) setApp((state) => ({ заявкиОбновлены: state.заявкиОбновлены + 1 }));
  },
  'join-settings:changed': (d) => {
    if (app().currentGuildId === d.guildId) setApp((state) => ({ входОбновлён: state.входОбновлён + 1 }));
  },
  'join-request:decided': (d) => {
    if (!str(d.guildId)) return;
    const title = str(d.name) && d.name !== '' ? d.name : 'Сервер';
    if (d.status === 'approved') {
      служебныйТост(`joinreq-${d.guildId}`, title, 'Заявку одобрили — сервер появился в списке.');
      void loadGuilds();
    } else if (d.status === 'rejected') {
      служебныйТост(`joinreq-${d.guildId}`, title, str(d.reason) && d.reason !== '' ? `Заявку отклонили: ${d.reason}` : 'Заявку отклонили.', { тон: 'отказ' });
    }
  },
  'admin:defence-alarm': (d) => {
    if (!Array.isArray(d.строки)) return;
    const lines = d.строки.filter(str);
    служебныйТост(`оборона-${lines.join('|').slice(0, 80)}`, 'Оборона: всплеск', lines.join('; '), { where: 'Админка' });
  },
  'admin:attention': (d) => {
    const count = (value: unknown) => (typeof value === 'number' && value >= 0 ? value : 0);
    setApp((state) => ({
      adminAttention: {
        reports: count(d.reports),
        support: count(d.support),
        appeals: typeof d.appeals === 'number' ? d.appeals : (state.adminAttention?.appeals ?? 0),
      },
    }));
    if (d.alert && (d.kind === 'report' || d.kind === 'support')) {
      служебныйТост(
        `admin-${d.kind}-${str(d.itemId) ? d.itemId : 'без-номера'}`,
        d.kind === 'report' ? 'Новая жалоба' : 'Новое обращение',
        d.kind === 'report' ? 'Поступила новая жалоба на пользовательский контент.' : 'В поддержку пришло новое обращение или сообщение.',
        { where: 'Админка' },
      );
    }
  },
  'guilds:sync': () => void loadGuilds(),
  'dm:sync': () => принятьDmSync(),
};

export function сброситьЗвонки(): void {
  seenRings.clear();
  cancels.clear();
  if (incomingTimer !== null) clearTimeout(incomingTimer);
  incomingTimer = null;
}
