// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadWireValidation } from '../../../shared/wireValidation';
import { tellMessageChange } from '../../../store/chat/messageChanges';
import { initialAppState, setApp } from '../../../store/core/useApp';
import type { ThreadRecord } from '../../../store/threads';
import { rootPreviewText, useRootMessage, type RootMessage } from './rootMessage';

const THREAD = { id: '913000000000000001', parentId: '912000000000000001', hasRootMessage: true } as unknown as ThreadRecord;
const ROOT = { id: THREAD.id, channelId: THREAD.parentId, authorId: '76561198000000002', authorName: 'Борис', content: 'идём в поход', createdAt: '2026-01-01T00:00:00.000Z' };

beforeAll(async () => {
  await loadWireValidation();
});
afterEach(() => {
  vi.unstubAllGlobals();
  setApp(initialAppState());
});

describe('the root message of a thread', () => {
  it.each<[string, number, unknown, unknown]>([
    ['found around the thread id', 200, { messages: [ROOT] }, expect.objectContaining({ authorName: 'Борис', content: 'идём в поход' })],
    ['gone from the answer', 200, [], null],
    ['refused', 403, { error: 'forbidden' }, { failed: expect.any(String) }],
  ])('is loading first, then %s', async (_case, status, body, shown) => {
    let answer: (response: Response) => void = () => undefined;
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => (answer = resolve))));
    const { result } = renderHook(() => useRootMessage(THREAD));
    expect(result.current).toBe('loading');
    await act(async () => answer(new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } })));
    await vi.waitFor(() => expect(result.current).toEqual(shown));
  });

  it('a fetched root follows a live edit, then its deletion', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Response.json({ messages: [ROOT] })));
    const { result } = renderHook(() => useRootMessage(THREAD));
    await vi.waitFor(() => expect(result.current).toMatchObject({ content: 'идём в поход' }));
    act(() => tellMessageChange({ вид: 'edit', message: { ...ROOT, content: 'идём в горы' } as never }));
    expect(result.current).toMatchObject({ content: 'идём в горы' });
    act(() => tellMessageChange({ вид: 'gone', channelId: THREAD.parentId, ids: [THREAD.id] }));
    expect(result.current).toBeNull();
  });

  it.each<[string, Partial<RootMessage>, string]>([
    ['its text', { content: 'идём в поход' }, 'идём в поход'],
    ['a GIF', { content: '', gif: {} as never }, 'GIF'],
    ['the label of its first attachment', { content: '', attachments: [{ url: '/uploads/0123456789abcdef0123456789abcdef.webp', thumbUrl: '', width: 10, height: 10 }] }, 'Изображение'],
    ['the attachment word when no attachment reads', { content: '', attachments: [{}] }, 'Вложение'],
  ])('is previewed by %s', (_case, parts, text) => {
    expect(rootPreviewText({ ...ROOT, ...parts })).toBe(text);
  });
});
