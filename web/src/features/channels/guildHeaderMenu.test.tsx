import { describe, expect, it, vi } from 'vitest';
import { ALL_PERMISSIONS, permMask } from '../../shared/permissionBits';
import { ME, setupRestStub } from '../../store/core/restStubForTests';
import * as store from '../../store';
import { guildHeaderMenu, type HeaderMenuInputs } from './guildHeaderMenu';

setupRestStub();

const GUILD = { id: '910000000000000001', name: 'Северный клуб', ownerId: ME };
const inputs = (patch: Partial<HeaderMenuInputs>): HeaderMenuInputs => ({
  guild: GUILD,
  me: ME,
  mask: ALL_PERMISSIONS,
  manageChannels: true,
  hideMuted: false,
  narrow: false,
  liveEventId: null,
  current: () => true,
  onCreateChannel: vi.fn(),
  onCreateCategory: vi.fn(),
  ...patch,
});
const labels = (patch: Partial<HeaderMenuInputs>) => guildHeaderMenu(inputs(patch)).map((item) => item.label);

describe('the server menu of the sidebar head', () => {
  it.each([
    [
      'the owner on a wide window',
      {},
      [
        'Профиль сервера',
        'Тег рядом с именем',
        'Буст сервера',
        'Пригласить на сервер',
        'Настройки сервера',
        'Создать канал',
        'Создать раздел',
        'Создать событие',
        'Уведомления по каналам…',
        'Приватность на сервере…',
        'Скрыть заглушённые каналы',
        'Удалить сервер',
      ],
    ],
    ['a plain member on a phone', { guild: { ...GUILD, ownerId: '76561198000000002' }, mask: 0, manageChannels: false, narrow: true }, ['Профиль сервера', 'Тег рядом с именем', 'Буст сервера', 'Мероприятия', 'Уведомления по каналам…', 'Приватность на сервере…', 'Скрыть заглушённые каналы', 'Покинуть сервер']],
    [
      'a member who invites and plans events',
      { guild: { ...GUILD, ownerId: '76561198000000002' }, mask: permMask('CREATE_INVITE', 'CREATE_EVENTS'), manageChannels: false },
      ['Профиль сервера', 'Тег рядом с именем', 'Буст сервера', 'Пригласить на сервер', 'Создать событие', 'Уведомления по каналам…', 'Приватность на сервере…', 'Скрыть заглушённые каналы', 'Покинуть сервер'],
    ],
  ] as const)('for %s', (_, patch, expected) => {
    expect(labels(patch as Partial<HeaderMenuInputs>)).toEqual(expected);
  });

  it('opens the events window at the live event on a phone', () => {
    const item = guildHeaderMenu(inputs({ narrow: true, liveEventId: 'e1' })).find((entry) => entry.label === 'Мероприятия');
    item?.onClick?.();
    expect(store.useGuildEvents.getState().окно).toMatchObject({ guildId: GUILD.id, что: { событие: 'e1' } });
  });

  it('a menu whose opening no longer holds does nothing', () => {
    const create = vi.fn();
    const items = guildHeaderMenu(inputs({ current: () => false, onCreateChannel: create }));
    for (const item of items) item.onClick?.();
    expect(create).not.toHaveBeenCalled();
    expect(store.useApp.getState().view).not.toBe('boosts');
  });
});
