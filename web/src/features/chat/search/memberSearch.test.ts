// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../../services/session/useSession';
import { rest, setupRestStub } from '../../../store/core/restStubForTests';
import { resetMemberSearch, забытьНайденных, найтиУчастников } from './memberSearch';

setupRestStub();
beforeEach(resetMemberSearch);

const vera = { steamId64: '3', name: 'Вера', nickname: null, avatar: null };
const asked = () => rest.fetches.map((fetch) => new URL(fetch.url, 'http://x').searchParams.get('q'));

describe('member lookup', () => {
  it('asks with the trimmed text cut to 32 characters and keeps the answer per lower-case text', async () => {
    rest.answer = () => ({ status: 200, body: { members: [vera], ещё: false } });
    const long = `  ${'в'.repeat(40)}  `;
    expect(await найтиУчастников('g1', long)).toEqual({ found: true, members: [vera], ещё: false });
    expect(asked()).toEqual(['в'.repeat(32)]);
    await найтиУчастников('g1', 'Вера');
    await найтиУчастников('g1', 'ВЕРА ');
    await найтиУчастников('g2', 'вера');
    expect(asked()).toEqual(['в'.repeat(32), 'Вера', 'вера']);
    забытьНайденных('g1', 'вера');
    await найтиУчастников('g1', 'вера');
    expect(rest.fetches).toHaveLength(4);
    useSession.setState({ user: { ...useSession.getState().user!, steamId64: '76561198000000002' } });
    await найтиУчастников('g2', 'вера');
    expect(rest.fetches).toHaveLength(5);
  });

  it.each([
    ['eleven members', { members: Array.from({ length: 11 }, (_, index) => ({ ...vera, steamId64: String(index) })), ещё: true }],
    ['a repeated id', { members: [vera, vera], ещё: false }],
    ['no ещё', { members: [vera] }],
    ['an empty id', { members: [{ ...vera, steamId64: '' }], ещё: false }],
  ])('an answer with %s is a failure and is not kept', async (_, body) => {
    rest.answer = () => ({ status: 200, body });
    expect(await найтиУчастников('g1', 'вера')).toEqual({ found: false, text: 'Не удалось загрузить данные. Попробуйте ещё раз.' });
    await найтиУчастников('g1', 'вера');
    expect(rest.fetches).toHaveLength(2);
  });

  it('a refusal holds lookups back for the larger of the header and body waits', async () => {
    rest.answer = () => ({ status: 429, body: { error: 'rate-limited', retryAfterMs: 4200 }, headers: { 'retry-after': '2' } });
    expect(await найтиУчастников('g1', 'вера')).toEqual({ found: false, text: 'Повторить поиск можно через 5 с.' });
    vi.advanceTimersByTime(3500);
    expect(await найтиУчастников('g1', 'глеб')).toEqual({ found: false, text: 'Повторить поиск можно через 1 с.' });
    expect(rest.fetches).toHaveLength(1);
    vi.advanceTimersByTime(1000);
    rest.answer = () => ({ status: 200, body: { members: [], ещё: false } });
    expect(await найтиУчастников('g1', 'глеб')).toEqual({ found: true, members: [], ещё: false });
  });

  it('a refusal without a wait shows the refusal text and holds nothing back', async () => {
    rest.answer = () => ({ status: 0 });
    expect(await найтиУчастников('g1', 'вера')).toEqual({ found: false, text: 'Нет связи с сервером.' });
    rest.answer = () => ({ status: 200, body: { members: [vera], ещё: false } });
    expect((await найтиУчастников('g1', 'вера')).found).toBe(true);
  });
});
