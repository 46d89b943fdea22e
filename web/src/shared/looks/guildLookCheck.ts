// Whether a server look may be saved for a level: the refusal code the service answers, or null.
import { возможностьДоступна } from '../capabilities';
import { ПОЛЯ_ОБЛИКА_СЕРВЕРА, type ServerLook } from '../serverLook';
import { коллекцияСуществует } from './collections';
import { рамкаСуществует } from './frames';
import { подложкаСуществует } from './nameplates';
import { стильНикаСуществует } from './nickStyle';
import { фонПрофиляСуществует } from './profileTheme';

export const УКРАШЕНИЯ_ОБЛИКА = ['frame', 'nameplate', 'nameStyle', 'profileBg', 'profileEffect', 'profileFrame'] as const;
type DecorField = (typeof УКРАШЕНИЯ_ОБЛИКА)[number];

const RULES: Readonly<Record<DecorField, { perk: string; есть: (value: string) => boolean; неизвестно: string; locked: string }>> = {
  frame: { perk: 'рамка аватара', есть: рамкаСуществует, неизвестно: 'unknown-frame', locked: 'frame-locked' },
  nameplate: { perk: 'подложка имени', есть: подложкаСуществует, неизвестно: 'unknown-nameplate', locked: 'nameplate-locked' },
  nameStyle: { perk: 'стиль ника', есть: стильНикаСуществует, неизвестно: 'unknown-name-style', locked: 'name-style-locked' },
  profileBg: { perk: 'фон карточки профиля', есть: фонПрофиляСуществует, неизвестно: 'unknown-decor', locked: 'decor-locked' },
  profileEffect: { perk: 'эффекты карточки профиля', есть: коллекцияСуществует, неизвестно: 'unknown-decor', locked: 'decor-locked' },
  profileFrame: { perk: 'рамка карточки профиля', есть: коллекцияСуществует, неизвестно: 'unknown-decor', locked: 'decor-locked' },
};

export function отказПравкиОблика(look: Partial<ServerLook>, level: string): string | null {
  const held = (field: string) => {
    const value = (look as Record<string, unknown>)[field];
    return value === null || value === undefined ? null : String(value);
  };
  if (ПОЛЯ_ОБЛИКА_СЕРВЕРА.every((field) => held(field) === null)) return null;
  for (const field of УКРАШЕНИЯ_ОБЛИКА) {
    const value = held(field);
    if (value && !RULES[field].есть(value)) return RULES[field].неизвестно;
  }
  if (!возможностьДоступна('профиль на каждом сервере', level)) return 'guild-look-locked';
  for (const field of УКРАШЕНИЯ_ОБЛИКА) if (held(field) && !возможностьДоступна(RULES[field].perk, level)) return RULES[field].locked;
  return null;
}
