// The mute and notification rows of the server, channel and conversation menus.
import { Check } from '@phosphor-icons/react';
import { createElement } from 'react';
import { isActiveMute } from '../../store';
import type { NotifyLevel } from '../../store/chat';
import type { MenuItem } from './menuItem';

export interface MuteMenuInput {
  targetId: string;
  /** The server of a channel, whose level the channel inherits. */
  parentId?: string | null;
  label: string;
  mutes: Record<string, string | null>;
  levels: Record<string, 'none' | 'all'>;
  setMuteFor: (targetId: string, until: string | null, level: NotifyLevel, forMs?: number) => unknown;
  unmute: (targetId: string) => unknown;
  sep?: boolean;
  dm?: boolean;
}

const DURATIONS: readonly (readonly [string, number | null])[] = [
  ['На 15 минут', 15 * 60_000],
  ['На 1 час', 60 * 60_000],
  ['На 3 часа', 3 * 60 * 60_000],
  ['На 8 часов', 8 * 60 * 60_000],
  ['На 24 часа', 24 * 60 * 60_000],
  ['Пока не включу', null],
];

const LEVEL_NAMES: Record<NotifyLevel, string> = { all: 'Все сообщения', mentions: 'Только упоминания', none: 'Ничего' };

/** The level a target set for itself, or null when it follows its server (or the default). */
function ownLevel(input: MuteMenuInput, targetId: string): NotifyLevel | null {
  const level = input.levels[targetId];
  if (level === 'all') return 'all';
  if (Object.hasOwn(input.mutes, targetId) && isActiveMute(input.mutes[targetId])) return level === 'none' ? 'none' : 'mentions';
  return null;
}

const tick = (on: boolean) => (on ? createElement(Check, { size: 14, weight: 'bold', 'aria-label': 'выбрано' }) : undefined);

export function muteMenuItems(input: MuteMenuInput): [MenuItem, MenuItem] {
  const { targetId, parentId, dm = false } = input;
  const muted = Object.hasOwn(input.mutes, targetId) && isActiveMute(input.mutes[targetId]);
  const muteLevel: NotifyLevel = dm ? 'none' : 'mentions';
  const mute: MenuItem = muted
    ? { label: 'Снять заглушку', sep: input.sep, onClick: () => void input.unmute(targetId) }
    : {
        label: input.label,
        sep: input.sep,
        submenu: DURATIONS.map(([label, ms]) => ({
          label,
          onClick: () => void input.setMuteFor(targetId, ms === null ? null : new Date(Date.now() + ms).toISOString(), muteLevel, ms ?? undefined),
        })),
      };
  const own = ownLevel(input, targetId);
  const inherited = parentId ? (ownLevel(input, parentId) ?? 'all') : null;
  const effective = own ?? inherited ?? 'all';
  const levels: NotifyLevel[] = dm ? ['all', 'none'] : ['all', 'mentions', 'none'];
  const submenu: MenuItem[] = [
    ...(inherited !== null
      ? [{ label: `Как на сервере (${LEVEL_NAMES[inherited].toLowerCase()})`, trailing: tick(own === null), onClick: () => void input.unmute(targetId) }]
      : []),
    ...levels.map((level) => ({
      label: LEVEL_NAMES[level],
      trailing: tick((inherited === null || own !== null) && effective === level),
      onClick: () => void input.setMuteFor(targetId, null, level),
    })),
  ];
  return [mute, { label: 'Уведомления', submenu }];
}
