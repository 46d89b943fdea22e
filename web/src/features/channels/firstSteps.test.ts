import { describe, expect, it } from 'vitest';
import { ALL_PERMISSIONS, permMask } from '../../shared/permissionBits';
import { firstSteps, shownFirstSteps, stepsLeftText, type StepsGuild } from './firstSteps';

const person = (steamId64: string) => ({ steamId64, name: steamId64, avatar: null, nickname: null });
const channel = (topic: string | null) => ({ id: 'c1', guildId: 'g1', type: 'text' as const, name: 'общий', position: 0, topic });
const fresh: StepsGuild & { id: string } = { id: 'g1', icon: null, members: [person('76561198000000001')], channels: [channel(null)], roles: [], level: 'без буста' };
const doneOf = (guild: StepsGuild) => Object.fromEntries(firstSteps(guild).map((step) => [step.id, step.done]));

describe('first steps', () => {
  it.each([
    ['an icon', { icon: '/uploads/icon.webp' }, 'icon'],
    ['a second person', { members: [person('76561198000000001'), person('76561198000000002')] }, 'invite'],
    ['a channel topic', { channels: [channel(null), { ...channel('О чём угодно'), id: 'c2' }] }, 'topic'],
    ['a role of its own', { roles: [{ id: 'r1', guildId: 'g1', name: 'Модератор', color: null, position: 1, permissions: 0 }] }, 'role'],
    ['a boost level', { level: 'буст 1' }, 'boost'],
  ])('a server with %s has done exactly that step', (_name, change, step) => {
    const done = doneOf({ ...fresh, ...change });
    expect(Object.entries(done).filter(([, value]) => value).map(([id]) => id)).toEqual([step]);
  });

  it.each([
    ['a bot as the second member', { members: [person('76561198000000001'), person('b000000000000000pogodnik0')] }, 'invite'],
    ['a blank topic', { channels: [channel('   ')] }, 'topic'],
    ['a role a bot brought', { roles: [{ id: 'r1', guildId: 'g1', name: 'Погодник', color: null, position: 1, permissions: 0, managed: true as const }] }, 'role'],
    ['the level without boosts', { level: 'без буста' }, 'boost'],
  ])('%s does not count', (_name, change, step) => {
    expect(doneOf({ ...fresh, ...change })[step]).toBe(false);
  });

  it('is shown to those who set the server up, until it is hidden or every step is done', () => {
    expect(shownFirstSteps(fresh, ALL_PERMISSIONS, [])?.map((step) => step.id)).toEqual(['icon', 'invite', 'topic', 'role', 'boost']);
    expect(shownFirstSteps(fresh, permMask('BAN_MEMBERS'), undefined)).not.toBeNull();
    expect(shownFirstSteps(fresh, permMask('CREATE_INVITE', 'KICK_MEMBERS'), [])).toBeNull();
    expect(shownFirstSteps(fresh, ALL_PERMISSIONS, ['g0', 'g1'])).toBeNull();
    const finished = { ...fresh, icon: '/uploads/icon.webp', members: [person('76561198000000001'), person('76561198000000002')], channels: [channel('Тема')], roles: [{ id: 'r1', guildId: 'g1', name: 'Роль', color: null, position: 1, permissions: 0 }], level: 'буст 3' };
    expect(shownFirstSteps(finished, ALL_PERMISSIONS, [])).toBeNull();
  });

  it.each([
    [1, 'Остался 1 шаг.'],
    [2, 'Осталось 2 шага.'],
    [4, 'Осталось 4 шага.'],
    [5, 'Осталось 5 шагов.'],
  ])('%i left reads «%s»', (left, text) => {
    expect(stepsLeftText(left)).toBe(text);
  });
});
