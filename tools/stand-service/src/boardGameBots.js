// The board-game server's helpers: more bots than one page of the commands panel holds, so that
// the panel is paged through to reach the last of them.
import { botPlatformOf } from './botPlatform.js';

const GUILD = '910000000000000003';
const NAMES = [
  ['Кубик', 'Бросает кости любой грани'],
  ['Счёт партии', 'Ведёт очки за столом'],
  ['Таймер хода', 'Напоминает, чей ход'],
  ['Жребий', 'Решает, кто ходит первым'],
  ['Правила', 'Ищет правило по названию игры'],
  ['Колода', 'Тасует и сдаёт карты'],
  ['Рейтинг', 'Считает места по итогам вечера'],
  ['Расписание', 'Собирает вечер настолок'],
  ['Библиотека', 'Знает, у кого какая коробка'],
  ['Фишки', 'Раздаёт цвета игрокам'],
  ['Турнир', 'Строит сетку турнира'],
  ['Летописец', 'Записывает итоги партий'],
];
const CHRONICLE = [{ name: 'itog', description: 'Записать итог партии', options: [{ name: 'winner', description: 'Победитель', type: 'string', required: true }] }];
const hex = (n, width) => n.toString(16).padStart(width, '0');

/** Twelve bots installed in the board-game server, the last of them with a command of its own. */
export function seedBoardGameBots(state) {
  const installs = NAMES.map(([name, description], index) => ({
    applicationId: `7a0e${hex(index, 4)}-0000-4000-8000-0000000000aa`,
    serviceId: `b${hex(index, 4)}nastolki000000000000`,
    installationId: `7a0e${hex(index, 4)}-0000-4000-8000-0000000000bb`,
    name,
    description,
    icon: null,
    installationVersion: 1,
    tokenVersion: 1,
    installedBy: '76561198000000005',
    installedAt: new Date(Date.now() - 7 * 86_400_000).toISOString(),
    ...(index === NAMES.length - 1 ? { commands: CHRONICLE } : {}),
  }));
  botPlatformOf(state).installs.set(GUILD, installs);
}
