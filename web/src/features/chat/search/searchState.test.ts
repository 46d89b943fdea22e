// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { dispatchFrame } from '../../../store/core/frames';
import { rest, setupRestStub } from '../../../store/core/restStubForTests';
import { CHANGES_MAX } from './liveChanges';
import { useSearch, исполнить, showMore } from './searchState';

setupRestStub();

const CHANNEL = 'c1';
const place = { место: 'g1', канал: CHANNEL, сервер: 'g1' };
const found = (id: string, content = `палатка ${id}`) => ({ id, channelId: CHANNEL, authorId: 'u1', authorName: 'Алиса', content, createdAt: '2026-12-01T10:00:00.000Z' });
const page = (ids: string[]) => ({ results: ids.map((id) => found(id)), searchThreads: [] });
const ids = () => useSearch.getState().shown?.results.map((message) => message.id);
const texts = () => useSearch.getState().shown?.results.map((message) => message.content);
const settle = () => vi.waitFor(() => expect(useSearch.getState().shown?.loading).toBe(false));

async function run(answer: (url: string) => { status: number; body?: unknown }) {
  rest.answer = answer;
  исполнить(place, { текст: 'палатка', жетоны: [] });
  await settle();
}

describe('search results follow live changes', () => {
  it('a shown result is replaced by its edit and leaves on delete or bulk delete', async () => {
    await run(() => ({ status: 200, body: page(['5', '4', '3', '2']) }));
    expect(ids()).toEqual(['5', '4', '3', '2']);
    dispatchFrame({ t: 'msg:edit', d: { message: found('4', 'палатка исправлена') } });
    expect(texts()?.[1]).toBe('палатка исправлена');
    dispatchFrame({ t: 'msg:delete', d: { channelId: CHANNEL, id: '5' } });
    dispatchFrame({ t: 'msg:bulk-delete', d: { channelId: CHANNEL, ids: ['3', '2'] } });
    expect(ids()).toEqual(['4']);
    dispatchFrame({ t: 'msg:edit', d: { message: found('99', 'чужое') } });
    expect(ids()).toEqual(['4']);
  });

  it('changes met while the request is out are applied to its answer, on the first and the next page', async () => {
    const full = Array.from({ length: 25 }, (_, index) => String(100 - index));
    await run(() => {
      dispatchFrame({ t: 'msg:edit', d: { message: found('99', 'палатка новая') } });
      dispatchFrame({ t: 'msg:delete', d: { channelId: CHANNEL, id: '98' } });
      return { status: 200, body: page(full) };
    });
    expect(ids()).toHaveLength(24);
    expect(ids()).not.toContain('98');
    expect(texts()?.[1]).toBe('палатка новая');
    // The whole page came, so more pages are offered even though one result left.
    expect(useSearch.getState().shown?.more).toBe(true);
    rest.answer = () => {
      dispatchFrame({ t: 'msg:delete', d: { channelId: CHANNEL, id: '60' } });
      return { status: 200, body: page(['61', '60', '59']) };
    };
    await showMore();
    expect(ids()?.slice(-2)).toEqual(['61', '59']);
    expect(useSearch.getState().shown?.more).toBe(false);
  });

  it('more changed messages than it can remember during a request refuse the answer with −3', async () => {
    await run(() => {
      for (let index = 0; index <= CHANGES_MAX; index += 1) dispatchFrame({ t: 'msg:delete', d: { channelId: CHANNEL, id: `gone-${index}` } });
      return { status: 200, body: page(['3']) };
    });
    expect(useSearch.getState().shown?.failure).toEqual({ code: -3, text: 'Сообщения изменились во время поиска. Повторите запрос.' });
  });

  it('exactly as many as it remembers still land, and one id changed twice counts once', async () => {
    await run(() => {
      for (let index = 0; index < CHANGES_MAX; index += 1) dispatchFrame({ t: 'msg:delete', d: { channelId: CHANNEL, id: `gone-${index}` } });
      dispatchFrame({ t: 'msg:edit', d: { message: found('gone-0', 'палатка') } });
      return { status: 200, body: page(['3']) };
    });
    expect(useSearch.getState().shown?.failure).toBeNull();
    expect(ids()).toEqual(['3']);
  });
});

describe('a shown result after the connection drops', () => {
  it('is marked stale; a new run is not', async () => {
    await run(() => ({ status: 200, body: page(['3']) }));
    window.dispatchEvent(new Event('offline'));
    expect(useSearch.getState().shown?.stale).toBe(true);
    await run(() => ({ status: 200, body: page(['3']) }));
    expect(useSearch.getState().shown?.stale).toBe(false);
  });

  it('a failed run is not marked stale: its text already says the result is unknown', async () => {
    await run(() => ({ status: 503, body: {} }));
    window.dispatchEvent(new Event('offline'));
    expect(useSearch.getState().shown?.stale).toBe(false);
  });
});
