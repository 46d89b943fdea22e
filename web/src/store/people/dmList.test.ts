// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFrameHandlers, onEvent } from '../session/frames';
import { startJournal } from './dmJournal';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { loadDms, toggleDmPin, resetDms, dmSyncFrameCount } from './social';
import { app, setApp } from '../core/useApp';

installFrameHandlers();

setupRestStub();

const U1 = '76561198000000002';
const U2 = '76561198000000003';
const person = (steamId64: string) => ({ steamId64, name: `Имя ${steamId64.slice(-1)}`, avatar: null, nickname: null });
const group = (id: string, createdBy = ME) => ({ id, type: 'group', name: 'Г', icon: null, createdBy, members: [person(ME), person(U1), person(U2)] });
const dmGets = () => rest.fetches.filter((item) => item.url === '/api/dms' && item.method === 'GET').length;

beforeEach(() => {
  resetDms();
  sessionStorage.clear();
});

describe('the DM membership journal', () => {
  it('frames that arrive while the list loads are applied to the loaded list', async () => {
    rest.answer = () => ({ status: 200, body: [group('g1'), group('g2'), group('g3')] });
    const loading = loadDms();
    onEvent({ t: 'dm:left', d: { id: 'g1', userId: U1, createdBy: U2 } });
    onEvent({ t: 'dm:gone', d: { id: 'g2' } });
    onEvent({ t: 'dm:owner', d: { id: 'g3', createdBy: U1 } });
    expect(await loading).toBe(true);
    expect(app().dms.map((dm) => dm.id).sort()).toEqual(['g1', 'g3']);
    const g1 = app().dms.find((dm) => dm.id === 'g1');
    expect(g1?.members.map((member) => member.steamId64)).toEqual([ME, U2]);
    expect(g1?.createdBy).toBe(U2);
    expect(app().dms.find((dm) => dm.id === 'g3')?.createdBy).toBe(U1);
  });

  it('the bootstrap list takes the journal kept while it was asked for', async () => {
    const journal = startJournal();
    onEvent({ t: 'dm:gone', d: { id: 'g1' } });
    expect(await loadDms([group('g1'), group('g2')], journal)).toBe(true);
    expect(app().dms.map((dm) => dm.id)).toEqual(['g2']);
  });

  it('frames after the load do not reach a later one', async () => {
    rest.answer = () => ({ status: 200, body: [group('g1')] });
    await loadDms();
    onEvent({ t: 'dm:gone', d: { id: 'g1' } });
    await loadDms();
    expect(app().dms.map((dm) => dm.id)).toEqual(['g1']);
  });

  it('gives up beyond 512 records: the stale list is dropped and a fresh one asked for', async () => {
    rest.answer = () => ({ status: 200, body: [group('g1')] });
    setApp({ dms: [] });
    const loading = loadDms();
    for (let n = 0; n < 513; n += 1) onEvent({ t: 'dm:owner', d: { id: `x${n}`, createdBy: U1 } });
    expect(await loading).toBe(false);
    expect(app().dms).toEqual([]);
    await vi.advanceTimersByTimeAsync(150);
    expect(dmGets()).toBe(2);
    expect(app().dms.map((dm) => dm.id)).toEqual(['g1']);
  });

  it('ids over 128 characters are not recorded', async () => {
    rest.answer = () => ({ status: 200, body: [group('g1')] });
    const loading = loadDms();
    onEvent({ t: 'dm:left', d: { id: 'g1', userId: 'u'.repeat(129) } });
    await loading;
    expect(app().dms[0].members).toHaveLength(3);
  });
});

describe('dm:sync', () => {
  it('a burst of frames reloads once, 150 ms after the last', async () => {
    rest.answer = () => ({ status: 200, body: [] });
    for (const wait of [0, 100, 100]) {
      await vi.advanceTimersByTimeAsync(wait);
      onEvent({ t: 'dm:sync', d: {} });
    }
    await vi.advanceTimersByTimeAsync(149);
    expect(dmGets()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(dmGets()).toBe(1);
    expect(dmSyncFrameCount()).toBe(3);
  });

  it.each([
    { later: 200, reloads: 0 },
    { later: 404, reloads: 1 },
  ])('a load started after the frame answering $later decides whether it reloads', async ({ later, reloads }) => {
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    let calls = 0;
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string) => {
        rest.fetches.push({ url, method: 'GET', body: undefined });
        calls += 1;
        if (calls === 1) await held;
        const status = calls === 1 ? later : 200;
        return new Response(JSON.stringify(status === 200 ? [group('g1')] : { error: 'busy' }), { status });
      }),
    );
    onEvent({ t: 'dm:sync', d: {} });
    const newer = loadDms();
    await vi.advanceTimersByTimeAsync(200);
    expect(dmGets()).toBe(1);
    release();
    await newer;
    await vi.advanceTimersByTimeAsync(0);
    expect(dmGets()).toBe(1 + reloads);
  });
});

describe('a reload waiting on newer loads', () => {
  it('is not kept waiting by a failed load from a given list', async () => {
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string) => {
        rest.fetches.push({ url, method: 'GET', body: undefined });
        if (dmGets() === 1) {
          await held;
          return new Response(JSON.stringify({ error: 'busy' }), { status: 404 });
        }
        return new Response(JSON.stringify([group('g1')]), { status: 200 });
      }),
    );
    onEvent({ t: 'dm:sync', d: {} });
    const asked = loadDms();
    await vi.advanceTimersByTimeAsync(150);
    const stale = startJournal();
    for (let n = 0; n < 513; n += 1) onEvent({ t: 'dm:owner', d: { id: `x${n}`, createdBy: U1 } });
    expect(await loadDms([group('g2')], stale)).toBe(false);
    release();
    try {
      expect(await asked).toBe(false);
      // Only microtasks: a reload chasing a load that never goes would starve every timer.
      for (let turn = 0; turn < 100 && dmGets() < 2; turn += 1) await Promise.resolve();
      expect(dmGets()).toBe(2);
    } finally {
      resetDms();
    }
  });
});

describe('pins', () => {
  it.each([
    { signedOut: false, saves: 1 },
    { signedOut: true, saves: 0 },
  ])('a pin save waiting when the session ends is dropped (signed out: $signedOut)', async ({ signedOut, saves }) => {
    expect(toggleDmPin('d1')).toBe(true);
    if (signedOut) resetDms();
    await vi.advanceTimersByTimeAsync(1000);
    expect(rest.fetches.filter((item) => item.url === '/api/me/dm-pins')).toHaveLength(saves);
  });
});

describe('after the list arrives', () => {
  it('a DM whose last message came after the last read is marked unread; an own message is not', async () => {
    const at = (iso: string, authorId: string) => ({ id: 'm', content: 'привет', authorId, authorName: 'А', createdAt: iso });
    rest.answer = () => ({
      status: 200,
      body: [
        { ...group('g1'), lastMessage: at('2024-05-02T00:00:00.000Z', U1) },
        { ...group('g2'), lastMessage: at('2024-05-02T00:00:00.000Z', ME) },
        { ...group('g3'), lastMessage: at('2024-04-01T00:00:00.000Z', U1) },
      ],
    });
    setApp({ lastRead: { g1: '2024-05-01T00:00:00.000Z', g2: '2024-05-01T00:00:00.000Z', g3: '2024-05-01T00:00:00.000Z' } });
    await loadDms();
    expect(app().unread).toEqual({ g1: 1 });
  });

  it.each([
    { listed: ['d1'], view: 'dm', dmId: 'd1' },
    { listed: ['d2'], view: 'home', dmId: null },
  ])('the remembered DM opens, or the view goes home when it is gone ($view)', async ({ listed, view, dmId }) => {
    sessionStorage.setItem('quoval_место', JSON.stringify({ вид: 'dm', dmId: 'd1' }));
    setApp({ view: 'dm', currentDmId: 'd1' });
    rest.answer = (url) => (url === '/api/dms' ? { status: 200, body: listed.map((id) => group(id)) } : { status: 200, body: [] });
    await loadDms();
    expect(app().view).toBe(view);
    expect(app().currentDmId).toBe(dmId);
  });

  it('the answer\'s pins replace the list unless the user changed them again meanwhile', async () => {
    rest.answer = () => ({ status: 200, body: { pins: ['d1', 'd7'] } });
    toggleDmPin('d1');
    await vi.advanceTimersByTimeAsync(500);
    expect(app().dmPins).toEqual(['d1', 'd7']);
    let release: (response: Response) => void = () => undefined;
    vi.stubGlobal('fetch', () => new Promise<Response>((resolve) => (release = resolve)));
    toggleDmPin('d9');
    await vi.advanceTimersByTimeAsync(500);
    toggleDmPin('d2');
    release(new Response(JSON.stringify({ pins: ['d9', 'd1', 'd7'] }), { status: 200, headers: { 'content-type': 'application/json' } }));
    await vi.advanceTimersByTimeAsync(0);
    expect(app().dmPins).toEqual(['d2', 'd9', 'd1', 'd7']);
  });

  it.each([
    { failure: new TypeError('Failed to fetch'), id: 'pinfail', text: 'Закрепление не сохранилось — попробуйте ещё раз.' },
    { failure: new DOMException('timeout', 'TimeoutError'), id: 'отказ-Закрепление не сохранилось-0', text: 'Не удалось связаться с сервером. Закрепление сохранится, когда связь вернётся.' },
  ])('an unanswered pin save says so ($id)', async ({ failure, id, text }) => {
    vi.stubGlobal('fetch', () => Promise.reject(failure));
    toggleDmPin('d1');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(app().toasts.at(-1)).toMatchObject({ id, preview: text });
  });
});
