import { describe, expect, it } from 'vitest';
import { ALL_PERMISSIONS, permMask } from '../../shared/permissionBits';
import { firstGuildPage, visibleGuildGroups } from './guildSections';

const marks = { requests: 0, raidUntil: null, frozenEmoji: 0, frozenStickers: 0 };
const pagesOf = (mask: number, bots = false) => visibleGuildGroups(mask, { bots }, marks).flatMap((group) => group.items.map((item) => item.id));

describe('server settings pages', () => {
  it.each([
    ['VIEW_AUDIT_LOG', permMask('VIEW_AUDIT_LOG'), ['audit']],
    ['BAN_MEMBERS', permMask('BAN_MEMBERS'), ['members', 'bans']],
    ['MANAGE_ROLES', permMask('MANAGE_ROLES'), ['members', 'roles']],
    ['KICK_MEMBERS', permMask('KICK_MEMBERS'), ['requests']],
    ['MANAGE_APPEARANCE', permMask('MANAGE_APPEARANCE'), ['profile', 'tag']],
    ['MANAGE_EXPRESSIONS', permMask('MANAGE_EXPRESSIONS'), ['emoji', 'stickers', 'soundboard']],
    ['MANAGE_GUILD', permMask('MANAGE_GUILD'), ['overview', 'boosts', 'profile', 'tag', 'emoji', 'stickers', 'soundboard', 'members', 'invites', 'access', 'automod']],
    ['nothing', 0, []],
  ])('a mask of %s opens exactly its pages', (_name, mask, pages) => {
    expect(pagesOf(mask)).toEqual(pages);
  });

  it('lists integrations only with the bot platform, and webhooks only with their own bit', () => {
    expect(pagesOf(permMask('MANAGE_GUILD'), true)).toContain('integrations');
    expect(pagesOf(permMask('MANAGE_GUILD'), true)).not.toContain('webhooks');
    expect(pagesOf(permMask('MANAGE_WEBHOOKS'), true)).toEqual(['integrations', 'webhooks']);
  });

  it('drops groups left empty and marks requests and alarms on their rows', () => {
    const groups = visibleGuildGroups(ALL_PERMISSIONS, { bots: false }, { requests: 3, raidUntil: '12:30', frozenEmoji: 2, frozenStickers: 0 });
    expect(groups.map((group) => group.group)).toEqual(['Сервер', 'Реакции', 'Люди', 'Модерация']);
    const rows = groups.flatMap((group) => group.items);
    expect(rows.find((item) => item.id === 'requests')?.badge).toBe(3);
    expect(rows.find((item) => item.id === 'overview')?.тревога).toBe('Защита от набега до 12:30. Снять — в «Кто может писать».');
    expect(rows.find((item) => item.id === 'emoji')?.тревога).toBe('Заморожено эмодзи: 2. Серверу не хватает бустов.');
    expect(rows.find((item) => item.id === 'stickers')?.тревога).toBeUndefined();
  });

  it.each([
    ['roles', permMask('MANAGE_ROLES'), 'roles'],
    ['audit', permMask('VIEW_AUDIT_LOG', 'MANAGE_ROLES'), 'roles'],
    ['overview', permMask('VIEW_AUDIT_LOG'), 'audit'],
    [null, permMask('VIEW_AUDIT_LOG'), 'audit'],
    ['bans', permMask('MANAGE_GUILD', 'BAN_MEMBERS'), 'overview'],
    [null, permMask('BAN_MEMBERS'), 'bans'],
    [null, 0, 'bans'],
    ['requests', permMask('KICK_MEMBERS'), 'requests'],
  ])('an opening asking for %s with its mask lands on the right page', (asked, mask, page) => {
    expect(firstGuildPage(asked, mask, { bots: false })).toBe(page);
  });
});

describe('the server window index', () => {
  it('loads every harvested record, none of them bound to a device', async () => {
    const { loadGuildIndex } = await import('./guildIndex');
    const records = await loadGuildIndex();
    expect(records.some((record) => record.раздел === 'overview' && record.подпись === 'Название сервера')).toBe(true);
    expect(records.every((record) => !record.где)).toBe(true);
    expect(records.find((record) => record.подпись === 'Название сервера')?.искать).toContain('переименовать сервер');
    expect(records.find((record) => record.раздел === 'roles' && record.подпись === 'Кикать')).toMatchObject({ вкладка: 'права', когда: 'на сервере есть хотя бы одна роль' });
  });
});
