// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../../services/session/useSession';
import { holdAnswers, rest, setupRestStub } from '../../../store/core/restStubForTests';
import { LOOKUP_AFTER_MS, resetMemberSearch, useMemberSearch, forgetFound, findMembers } from './memberSearch';

setupRestStub();
beforeEach(resetMemberSearch);

const vera = { steamId64: '3', name: 'Вера', nickname: null, avatar: null };
const asked = () => rest.fetches.map((fetch) => new URL(fetch.url, 'http://x').searchParams.get('q'));

describe('member lookup', () => {
  it('asks with the trimmed text cut to 32 characters and keeps the answer per lower-case text', async () => {
    rest.answer = () => ({ status: 200, body: { members: [vera], ещё: false } });
    const long = `  ${'в'.repeat(40)}  `;
    expect(await findMembers('g1', long)).toEqual({ found: true, members: [vera], ещё: false });
    expect(asked()).toEqual(['в'.repeat(32)]);
    await findMembers('g1', 'Вера');
    await findMembers('g1', 'ВЕРА ');
    await findMembers('g2', 'вера');
    expect(asked()).toEqual(['в'.repeat(32), 'Вера', 'вера']);
    forgetFound('g1', 'вера');
    await findMembers('g1', 'вера');
    expect(rest.fetches).toHaveLength(4);
    useSession.setState({ user: { ...useSession.getState().user!, steamId64: '76561198000000002' } });
    await findMembers('g2', 'вера');
    expect(rest.fetches).toHaveLength(5);
  });

  it.each([
    ['eleven members', { members: Array.from({ length: 11 }, (_, index) => ({ ...vera, steamId64: String(index) })), ещё: true }],
    ['a repeated id', { members: [vera, vera], ещё: false }],
    ['no ещё', { members: [vera] }],
    ['an empty id', { members: [{ ...vera, steamId64: '' }], ещё: false }],
  ])('an answer with %s is a failure and is not kept', async (_, body) => {
    rest.answer = () => ({ status: 200, body });
    expect(await findMembers('g1', 'вера')).toEqual({ found: false, text: 'Не удалось загрузить данные. Попробуйте ещё раз.' });
    await findMembers('g1', 'вера');
    expect(rest.fetches).toHaveLength(2);
  });

  it('a refusal holds lookups back for the larger of the header and body waits', async () => {
    rest.answer = () => ({ status: 429, body: { error: 'rate-limited', retryAfterMs: 4200 }, headers: { 'retry-after': '2' } });
    expect(await findMembers('g1', 'вера')).toEqual({ found: false, text: 'Повторить поиск можно через 5 с.' });
    vi.advanceTimersByTime(3500);
    expect(await findMembers('g1', 'глеб')).toEqual({ found: false, text: 'Повторить поиск можно через 1 с.' });
    expect(rest.fetches).toHaveLength(1);
    vi.advanceTimersByTime(1000);
    rest.answer = () => ({ status: 200, body: { members: [], ещё: false } });
    expect(await findMembers('g1', 'глеб')).toEqual({ found: true, members: [], ещё: false });
  });

  it('a refusal without a wait shows the refusal text and holds nothing back', async () => {
    rest.answer = () => ({ status: 0 });
    expect(await findMembers('g1', 'вера')).toEqual({ found: false, text: 'Нет связи с сервером.' });
    rest.answer = () => ({ status: 200, body: { members: [vera], ещё: false } });
    expect((await findMembers('g1', 'вера'))?.found).toBe(true);
  });
});

describe('member lookup across an account change', () => {
  it('drops an answer that comes back after the account changed: not kept, no pause', async () => {
    const release = holdAnswers(() => true);
    rest.answer = () => ({ status: 429, body: { error: 'rate-limited', retryAfterMs: 9000 } });
    const late = findMembers('g1', 'вера');
    await vi.waitFor(() => expect(fetch).toHaveBeenCalled());
    useSession.setState({ user: { ...useSession.getState().user!, steamId64: '76561198000000002' } });
    release();
    expect(await late).toBeNull();
    rest.answer = () => ({ status: 200, body: { members: [vera], ещё: false } });
    expect(await findMembers('g1', 'вера')).toEqual({ found: true, members: [vera], ещё: false });
    expect(rest.fetches).toHaveLength(2);
  });
});

describe('member search of a screen', () => {
  const search = (guildId: string | null, query: string) => renderHook(({ text }) => useMemberSearch(guildId, text), { initialProps: { text: query } });
  const settle = () => act(() => vi.advanceTimersByTimeAsync(LOOKUP_AFTER_MS));

  it('asks once typing rests, and shows a kept answer at once', async () => {
    rest.answer = () => ({ status: 200, body: { members: [vera], ещё: true } });
    const view = search('g1', 'в');
    view.rerender({ text: 'ве' });
    await act(() => vi.advanceTimersByTimeAsync(LOOKUP_AFTER_MS - 1));
    view.rerender({ text: 'вера' });
    expect(view.result.current).toMatchObject({ люди: [], идёт: true, отказ: null });
    await settle();
    expect(asked()).toEqual(['вера']);
    expect(view.result.current).toMatchObject({ люди: [vera], ещё: true, идёт: false });
    const again = search('g1', ' ВЕРА');
    expect(again.result.current).toMatchObject({ люди: [vera], идёт: false });
    await settle();
    expect(rest.fetches).toHaveLength(1);
  });

  it.each([
    ['no server', null, 'вера'],
    ['a blank query', 'g1', '   '],
  ])('with %s is idle and asks nothing', async (_, guildId, query) => {
    const view = search(guildId, query);
    await settle();
    expect(view.result.current).toMatchObject({ люди: [], ещё: false, идёт: false, отказ: null });
    expect(rest.fetches).toHaveLength(0);
  });

  it('without a signed-in user is idle', async () => {
    useSession.setState({ user: null });
    const view = search('g1', 'вера');
    await settle();
    expect(view.result.current.идёт).toBe(false);
    expect(rest.fetches).toHaveLength(0);
  });

  it('"Повторить" asks again, refused with the pause text until the pause ends', async () => {
    rest.answer = () => ({ status: 429, body: { error: 'rate-limited', retryAfterMs: 2000 } });
    const view = search('g1', 'вера');
    await settle();
    expect(view.result.current.отказ).toBe('Повторить поиск можно через 2 с.');
    act(() => view.result.current.повторить());
    await settle();
    expect(view.result.current.отказ).toBe('Повторить поиск можно через 2 с.');
    expect(rest.fetches).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    rest.answer = () => ({ status: 200, body: { members: [vera], ещё: false } });
    act(() => view.result.current.повторить());
    await settle();
    expect(view.result.current).toMatchObject({ люди: [vera], отказ: null });
    expect(rest.fetches).toHaveLength(2);
  });
});
