// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { ME, setupRestStub } from '../../../store/core/restStubForTests';
import { setApp } from '../../../store/core/useApp';
import { permMask } from '../../../shared/permissionBits';
import type { GuildSummary } from '../../../shared/wire/guilds';
import { tagChooserFor, useServerTagCard } from '../../../kit/serverTagCard';
import { useSession } from '../../../services/session/useSession';
import { followGuildWindows, useGuildWindows } from '../../../window/guildWindows';
import { folderCreateRefusal, guildMenu, type RailActions } from './railMenus';

setupRestStub();

const guild = (ownerId: string): GuildSummary => ({ id: '910000000000000001', name: 'Северный клуб', icon: null, ownerId });
const actions = (): RailActions => ({ current: () => true, save: vi.fn(), openEditor: vi.fn(), openReport: vi.fn() });
const labels = (items: { label: string }[]) => items.map((item) => item.label);

describe('the server menu on the rail', () => {
  it.each([
    ['the owner', ME, ['Профиль сервера', 'Тег рядом с именем', 'Заглушить сервер', 'Уведомления', 'Пометить прочитанным', 'Пригласить людей', 'Уведомления по каналам…', 'Приватность на сервере…', 'Скрыть заглушённые каналы', 'Настройки сервера', 'Удалить сервер', 'Создать папку']],
    ['a member', '76561198000000002', ['Профиль сервера', 'Тег рядом с именем', 'Заглушить сервер', 'Уведомления', 'Пометить прочитанным', 'Пригласить людей', 'Уведомления по каналам…', 'Приватность на сервере…', 'Скрыть заглушённые каналы', 'Пожаловаться на сервер', 'Покинуть сервер', 'Создать папку']],
  ])('for %s', (_, owner, expected) => {
    expect(labels(guildMenu(guild(owner), [{ kind: 'guild', id: '910000000000000001' }], undefined, actions()))).toEqual(expected);
  });

  it('offers settings to a manager of the loaded server, and reports a server through the rail', () => {
    const loaded = { ...guild('76561198000000002'), channels: [], categories: [], members: [], me: { permissions: permMask('MANAGE_ROLES') } };
    setApp({ guild: loaded as never });
    const rail = actions();
    const items = guildMenu(guild('76561198000000002'), [], undefined, rail);
    expect(labels(items)).toContain('Настройки сервера');
    items.find((item) => item.label === 'Пожаловаться на сервер')?.onClick?.();
    expect(rail.openReport).toHaveBeenCalledWith({ type: 'guild', id: '910000000000000001', label: 'Северный клуб' });
  });
});

describe('the user\'s own windows for a server', () => {
  const loaded = { ...guild(ME), channels: [], categories: [], members: [] };
  const click = async (label: string, rail = actions()) => {
    await guildMenu(guild(ME), [], undefined, rail).find((item) => item.label === label)?.onClick?.();
  };

  it.each([
    ['Уведомления по каналам…', 'notify'],
    ['Приватность на сервере…', 'privacy'],
  ] as const)('%s opens its window for the open server, and moving to another server closes it', async (label, key) => {
    useGuildWindows.setState({ notify: null, privacy: null });
    setApp({ guild: loaded as never, currentGuildId: loaded.id });
    const stop = followGuildWindows();
    await click(label);
    expect(useGuildWindows.getState()[key]).toBe(loaded.id);
    setApp({ currentGuildId: '910000000000000002' });
    expect(useGuildWindows.getState()[key]).toBeNull();
    stop();
  });

  it('a menu whose intent no longer holds opens nothing', async () => {
    useGuildWindows.setState({ notify: null, privacy: null });
    useServerTagCard.setState({ tagChooser: null });
    setApp({ guild: loaded as never, currentGuildId: loaded.id });
    const stale = { ...actions(), current: () => false };
    for (const label of ['Уведомления по каналам…', 'Приватность на сервере…', 'Тег рядом с именем']) await click(label, stale);
    expect(useGuildWindows.getState()).toMatchObject({ notify: null, privacy: null });
    expect(useServerTagCard.getState().tagChooser).toBeNull();
  });

  it('the tag chooser belongs to the person who asked for it', async () => {
    await click('Тег рядом с именем');
    const chooser = useServerTagCard.getState().tagChooser;
    expect(tagChooserFor(chooser, ME)).toMatchObject({ account: ME });
    useSession.setState({ user: { steamId64: '76561198000000002', name: 'Борис', avatar: null, status: 'online', settings: {} } as never });
    expect(tagChooserFor(chooser, useSession.getState().user?.steamId64)).toBeNull();
  });
});

describe('making a folder from a menu opened earlier', () => {
  const changed = 'Список серверов изменился. Откройте меню заново.';
  it.each([
    ['two servers on the rail', [{ kind: 'guild', id: 'a' }, { kind: 'guild', id: 'b' }], 'a', null],
    ['the server is inside a folder', [{ kind: 'folder', id: 'f', name: 'П', color: null, collapsed: true, guildIds: ['a', 'b'] }], 'b', null],
    ['the server has gone', [{ kind: 'guild', id: 'a' }, { kind: 'guild', id: 'b' }], 'c', changed],
    ['only one server is left', [{ kind: 'guild', id: 'a' }], 'a', changed],
  ] as const)('%s', (_, rail, guildId, refusal) => {
    expect(folderCreateRefusal(rail as never, guildId)).toBe(refusal);
  });
});
