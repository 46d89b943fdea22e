// What of the signed-in person's looks the own popover draws: each piece only while their effective
// level (a subscription with its grace after the end) still carries it.
import type { SessionUser } from '../../../services/session/meRecord';
import { рамкаДоступна, рамкаПрофиляДоступна, стильНикаДоступен, фонПрофиляДоступен } from '../../../shared/looks';
import { уровеньСЛьготой } from '../../../shared/personLevel';

export interface OwnLook {
  avatarFrame: string | null;
  nameStyle: string | null;
  motion: string | null;
  profileBg: string | null;
  profileFrame: string | null;
}

const key = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const MOTIONS = new Set(['turn', 'sway', 'pulse']);

export function ownLook(user: SessionUser, now: number): OwnLook {
  const level = уровеньСЛьготой(user.level, user.levelUntil, now);
  const settings = (user.settings ?? {}) as Record<string, unknown>;
  const motion = key(settings.avatarMotion);
  return {
    avatarFrame: рамкаДоступна(user.frame, level) ? key(user.frame) : null,
    nameStyle: стильНикаДоступен(user.nameStyle, level) ? key(user.nameStyle) : null,
    motion: level === 'подписка' && motion !== null && MOTIONS.has(motion) ? motion : null,
    profileBg: фонПрофиляДоступен(settings.profileBg, level) ? key(settings.profileBg) : null,
    profileFrame: рамкаПрофиляДоступна(settings.profileFrame, level) ? key(settings.profileFrame) : null,
  };
}
