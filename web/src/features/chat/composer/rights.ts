// What the user may do in the composer of one channel: write at all, attach, mention everyone,
// and how slow mode and the length limit bind them. Read from the store and the permission bits.
import type { AppState } from '../../../store';
import { мойПотолок, потолок } from '../../../shared/ceilings';
import { уровеньСЛьготой } from '../../../shared/personLevel';
import { serverNow } from '../../../services/api/serverClock';

const ADMIN = 0;
const SEND_MESSAGES = 11;
const ATTACH_FILES = 12;
const MANAGE_MESSAGES = 14;
const MENTION_EVERYONE = 15;
const SEND_POLLS = 23;
const BYPASS_SLOWMODE = 27;
const USE_EXTERNAL_STICKERS = 38;
const SEND_VOICE_MESSAGES = 40;

const bit = (mask: number, n: number) => Math.floor(mask / 2 ** n) % 2 === 1;
const can = (mask: number, n: number) => bit(mask, ADMIN) || bit(mask, n);

export interface Writer {
  id: string;
  level?: unknown;
  levelUntil?: unknown;
  ceilings?: Record<string, unknown> | null;
}

export interface ComposerRights {
  readOnly: boolean;
  /** "чч:мм" while the user is timed out, else null. */
  timedOutUntil: string | null;
  mayAttach: boolean;
  mayPoll: boolean;
  mayVoice: boolean;
  mayExternalStickers: boolean;
  mayMentionEveryone: boolean;
  slowmode: number;
  bypassSlowmode: boolean;
  limit: number;
  /** The most answers a poll of this writer may have. */
  pollOptions: number;
  /** The higher subscription ceiling to offer beside the counter, else null. */
  subscriptionLimit: number | null;
}

const LIMIT_KEY = 'символов в сообщении';

function limitsOf(writer: Writer | null): { limit: number; pollOptions: number; subscriptionLimit: number | null } {
  const level = уровеньСЛьготой(writer?.level, writer?.levelUntil, serverNow());
  const limit = мойПотолок(LIMIT_KEY, level, writer?.ceilings ?? undefined);
  const personal = typeof writer?.ceilings?.[LIMIT_KEY] === 'number';
  const higher = потолок(LIMIT_KEY, 'подписка');
  const pollOptions = мойПотолок('вариантов в опросе', level, writer?.ceilings ?? undefined);
  return { limit, pollOptions, subscriptionLimit: level !== 'подписка' && !personal && higher > limit ? higher : null };
}

const clock = (at: number) => new Date(at).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });

export function composerRights(state: AppState, channelId: string, writer: Writer | null, blocked: boolean, now = Date.now()): ComposerRights {
  const limits = limitsOf(writer);
  const dm = state.dms.find((item) => item.id === channelId);
  if (dm || state.view === 'dm') {
    return { readOnly: blocked, timedOutUntil: null, mayAttach: true, mayPoll: true, mayVoice: true, mayExternalStickers: true, mayMentionEveryone: dm?.type === 'group', slowmode: 0, bypassSlowmode: true, ...limits };
  }
  const guild = state.guild;
  const channel = guild?.channels.find((item) => item.id === channelId);
  const override = guild?.channelPerms?.[channelId];
  const base = guild?.me?.permissions ?? 0;
  const mask = override ?? base;
  const timeout = writer ? Date.parse(state.timeouts[writer.id] ?? '') : NaN;
  const bypass = [override ?? 0, base].some((value) => can(value, MANAGE_MESSAGES) || can(value, BYPASS_SLOWMODE));
  return {
    readOnly: blocked || (override !== undefined && !can(override, SEND_MESSAGES)),
    timedOutUntil: Number.isFinite(timeout) && timeout > now ? clock(timeout) : null,
    mayAttach: can(mask, ATTACH_FILES),
    mayPoll: can(mask, SEND_POLLS),
    mayVoice: can(mask, SEND_VOICE_MESSAGES),
    mayExternalStickers: can(mask, USE_EXTERNAL_STICKERS),
    mayMentionEveryone: can(mask, MENTION_EVERYONE),
    slowmode: channel?.slowmode ?? 0,
    bypassSlowmode: bypass,
    ...limits,
  };
}
