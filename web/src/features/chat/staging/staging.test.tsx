import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadWireValidation } from '../../../shared/wireValidation';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { setGatewayConnection } from '../../../store/core/connection';
import { FakeLink } from '../../../store/core/fakeLinkForTests';
import { initialAppState, useApp } from '../../../store/core/useApp';
import { Feed } from '../../../store/chat/messageFeed';
import { resetOutbox } from '../../../store/chat/outboxSend';
import { resetUploadRows } from '../../../store/chat/uploadRows';
import { attachFiles, markStagedEdit, retryQueuedFiles, sendWithUploads, type AttachContext } from './attach';
import { QueuedUploads } from './QueuedUploads';
import { StagingArea } from './StagingArea';

const ME = '76561198000000001';
type Answer = { status: number; body?: unknown } | 'offline';

// Each upload waits until the test answers it, so the tests see how many run at once.
let waiting: { url: string; answer: (value: Answer) => void }[] = [];
let inFlight = 0;
let mostInFlight = 0;

beforeAll(async () => {
  await loadWireValidation();
});

beforeEach(() => {
  waiting = [];
  inFlight = 0;
  mostInFlight = 0;
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string) => {
      if (!url.includes('/api/upload')) return new Response('{}', { status: 200 });
      inFlight += 1;
      mostInFlight = Math.max(mostInFlight, inFlight);
      const answer = await new Promise<Answer>((resolve) => waiting.push({ url, answer: resolve }));
      inFlight -= 1;
      if (answer === 'offline') throw new TypeError('Failed to fetch');
      return new Response(JSON.stringify(answer.body ?? {}), { status: answer.status, headers: { 'content-type': 'application/json' } });
    }),
  );
  vi.stubGlobal(
    'URL',
    class extends URL {
      static createObjectURL = () => 'blob:preview';
      static revokeObjectURL = () => undefined;
    },
  );
  resetOutbox();
  resetUploadRows();
  setGatewayConnection(new FakeLink());
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } });
  useApp.setState({ ...initialAppState(), messages: { c1: Feed.empty }, wsUp: true });
});

afterEach(() => {
  cleanup();
  setGatewayConnection(null);
  vi.unstubAllGlobals();
});

const context: AttachContext = { channelId: 'c1', readOnly: false, timedOut: false, mayAttach: true, limit: 10, isCurrent: () => true };
const files = (n: number) => Array.from({ length: n }, (_, i) => new File([`файл ${i}`], `f${i}.txt`, { type: 'text/plain' }));
const stored = (i: number) => ({ status: 200, body: { url: `/uploads/${String(i).repeat(32).slice(0, 32)}.f.txt`, name: `f${i}.txt`, bytes: 6 } });
const settle = () => act(async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
});
// Uploads read their files first, which takes the engine its own time.
const uploadWaiting = () => vi.waitFor(() => expect(waiting.length).toBeGreaterThan(0), { timeout: 10_000 });
async function answerNext(answer: Answer) {
  await act(uploadWaiting);
  waiting.shift()!.answer(answer);
  await settle();
}

describe('staging files for a message', () => {
  it('takes only what fits, says so, and uploads one file at a time', async () => {
    useApp.setState({ staged: { c1: Array.from({ length: 8 }, (_, i) => ({ url: `/m/${String(i).repeat(32)}.webp`, name: `s${i}.png` })) } });
    render(<StagingArea channelId="c1" limit={10} />);
    const done = attachFiles(context, files(5));
    await act(uploadWaiting);
    expect(screen.getByRole('alert').textContent).toContain('Взяли первые 2: в одно сообщение помещается не больше 10 вложений.');
    expect(screen.getAllByText(/загружается…|ждёт очереди/).map((node) => node.textContent)).toEqual(['загружается…', 'ждёт очереди']);
    expect(screen.getByText('Загружено 0 из 2', { selector: '.staging-hint' })).toBeTruthy();
    await answerNext(stored(1));
    await answerNext(stored(2));
    await done;
    expect(mostInFlight).toBe(1);
    expect(useApp.getState().staged.c1.map((item) => item.name)).toEqual([...Array.from({ length: 8 }, (_, i) => `s${i}.png`), 'f1.txt', 'f2.txt']);
    expect(screen.getByText('Больше 10 в одно сообщение не поместится', { selector: '.staging-hint' })).toBeTruthy();
    await attachFiles(context, files(1));
    expect(screen.getByRole('alert').textContent).toContain('В одно сообщение помещается не больше 10 вложений.');
  });

  it.each([
    [{ readOnly: true }, '«f0.txt» — в этом канале можно только читать.'],
    [{ timedOut: true }, '«f0.txt» — вы в тайм-ауте на этом сервере.'],
    [{ mayAttach: false }, '«f0.txt» — в этом канале нельзя прикреплять файлы.'],
  ])('refuses %o without uploading', async (change, line) => {
    await attachFiles({ ...context, ...change }, files(1));
    expect(useApp.getState().ошибкиЗагрузки.c1).toBe(line);
    expect(waiting).toHaveLength(0);
  });

  it('adds nothing while a staged attachment is being edited', async () => {
    markStagedEdit('c1', true);
    try {
      await attachFiles(context, files(1));
    } finally {
      markStagedEdit('c1', false);
    }
    expect(useApp.getState().ошибкиЗагрузки.c1).toBe('«Файлы» — Сначала завершите правку вложения.');
    expect(waiting).toHaveLength(0);
  });

  it('cancelling a message while its second file uploads gives the text back and hands the arrived file back', async () => {
    useApp.setState({ drafts: { c1: 'смотрите' } });
    const done = attachFiles(context, files(2));
    await act(uploadWaiting);
    sendWithUploads('c1', 'смотрите');
    const picture = `/m/${'7'.repeat(32)}.webp`;
    await answerNext({ status: 200, body: { url: picture, thumbUrl: picture, width: 1, height: 1, name: 'f0.txt', bytes: 6 } });
    render(<QueuedUploads row={useApp.getState().messages.c1.toArray()[0]} onRetry={() => undefined} />);
    expect(screen.getByText(/Загружено 1 из 2/)).toBeTruthy();
    act(() => screen.getByRole('button', { name: 'Отменить' }).click());
    expect(useApp.getState().messages.c1.toArray()).toEqual([]);
    expect(useApp.getState().drafts.c1).toBe('смотрите');
    await settle();
    expect(waiting.map((upload) => upload.url)).toContain('/api/upload/release');
    for (const upload of waiting.splice(0)) upload.answer({ status: 200 });
    await done;
  });

  it('a message sent while its files upload waits in the feed and empties the composer', async () => {
    useApp.setState({ drafts: { c1: 'смотрите' } });
    const done = attachFiles(context, files(2));
    await act(uploadWaiting);
    const nonce = sendWithUploads('c1', 'смотрите')!;
    expect(useApp.getState()).toMatchObject({ drafts: {}, staged: {}, едущие: {} });
    const row = () => useApp.getState().messages.c1.toArray()[0];
    expect(row().загрузка?.плитки.map((tile) => tile.состояние)).toEqual(['едет', 'ждёт']);

    render(<QueuedUploads row={row()} onRetry={() => undefined} />);
    expect(screen.getByText(/Загружено 0 из 2/)).toBeTruthy();
    await answerNext(stored(1));
    await answerNext('offline');
    await done;
    cleanup();
    const retry = vi.fn();
    render(<QueuedUploads row={row()} onRetry={retry} />);
    expect(screen.getByRole('alert').textContent).toContain('«f1.txt»: нет связи с сервером.');
    screen.getByRole('button', { name: 'Повторить' }).click();
    expect(retry).toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Отправить без него' })).toBeTruthy();

    // Tried again, the file is refused for good: no retry, only sending without it.
    const again = retryQueuedFiles(context, nonce);
    await answerNext({ status: 400, body: { error: 'not-allowed' } });
    await again;
    cleanup();
    render(<QueuedUploads row={row()} onRetry={retry} />);
    expect(screen.queryByRole('button', { name: 'Повторить' })).toBeNull();
    screen.getByRole('button', { name: 'Отправить без него' }).click();
    expect(row()).toMatchObject({ pending: true, content: 'смотрите', attachments: [stored(1).body] });
    expect(row().загрузка).toBeUndefined();
  });
});
