// A new server's first steps for those who set it up: each step, whether the server has done it,
// who is offered the list and the line that counts what is left.
import { УРОВНИ_СЕРВЕРА } from '../../shared/ceilings';
import { можноВРаздел } from '../../shared/settingsSections';
import { склонение } from '../../shared/text';
import type { GuildDetail } from '../../shared/wire/guilds';
import { isBotUserId } from '../../shared/wire/people';

export type FirstStepId = 'icon' | 'invite' | 'topic' | 'role' | 'boost';

export interface FirstStep {
  id: FirstStepId;
  title: string;
  hint: string;
  done: boolean;
}

export type StepsGuild = Pick<GuildDetail, 'icon' | 'members' | 'channels' | 'roles' | 'level'>;

const STEPS: readonly { id: FirstStepId; title: string; hint: string; done: (guild: StepsGuild) => boolean }[] = [
  {
    id: 'icon',
    title: 'Поставьте значок',
    hint: 'Добавьте картинку, чтобы участники легко узнавали сервер в списке слева.',
    done: (guild) => Boolean(guild.icon),
  },
  {
    id: 'invite',
    title: 'Позовите людей',
    hint: 'Отправьте друзьям приглашение — сервер оживает, когда в нём есть с кем поговорить.',
    done: (guild) => guild.members.filter((member) => !isBotUserId(member.steamId64)).length > 1,
  },
  {
    id: 'topic',
    title: 'Напишите тему канала',
    hint: 'Пара слов под названием канала подскажет новичкам, о чём здесь говорят.',
    done: (guild) => guild.channels.some((channel) => (channel.topic ?? '').trim() !== ''),
  },
  {
    id: 'role',
    title: 'Заведите роль',
    hint: 'Роли дают участникам права и цвет имени — начните хотя бы с одной.',
    done: (guild) => (guild.roles ?? []).some((role) => role.managed !== true),
  },
  {
    id: 'boost',
    title: 'Откройте бонусы для всех',
    hint: 'Бусты открывают серверу баннер, больше эмодзи и звуков — для всех его участников.',
    done: (guild) => (УРОВНИ_СЕРВЕРА as readonly unknown[]).indexOf(guild.level) > 0,
  },
];

export const firstSteps = (guild: StepsGuild): FirstStep[] => STEPS.map(({ done, ...step }) => ({ ...step, done: done(guild) }));

/** Those who may open the server's overview, roles or bans are the ones who set it up. */
export const setsUpGuild = (mask: number): boolean => можноВРаздел(mask, 'overview') || можноВРаздел(mask, 'roles') || можноВРаздел(mask, 'bans');

/** The steps to show, or null when the list is not for this user or this server any more. */
export function shownFirstSteps(guild: StepsGuild & { id: string }, mask: number, hidden: unknown): FirstStep[] | null {
  if (!setsUpGuild(mask) || (Array.isArray(hidden) && hidden.includes(guild.id))) return null;
  const steps = firstSteps(guild);
  return steps.every((step) => step.done) ? null : steps;
}

export function stepsLeftText(left: number): string {
  return `${склонение(left, ['Остался', 'Осталось', 'Осталось'])} ${left} ${склонение(left, ['шаг', 'шага', 'шагов'])}.`;
}
