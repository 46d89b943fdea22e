import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeLink } from '../../../store/core/fakeLinkForTests';
import { app, useApp } from '../../../store/core/useApp';
import { acknowledge, refuse } from '../../../store/chat/outboxSend';
import type { Message } from '../../../store';
import { ForwardModal } from './ForwardModal';
import { ME, endForwarding, signInForForwarding } from './forwardSessionForTests';

const HEX = '0123456789abcdef0123456789abcdef';
const IMAGE = { url: `/uploads/${HEX}.webp`, thumbUrl: `/uploads/${HEX}.webp?w=160`, width: 800, height: 600 };
const VIDEO = { url: `/uploads/${HEX}.f.mp4`, thumbUrl: `/m/${HEX}.webp`, width: 1280, height: 720, kind: 'file' };
const FILE = { url: `/uploads/${HEX}.f.zip`, thumbUrl: '', width: 1, height: 1, kind: 'file', name: 'архив.zip' };
const STICKER = { id: 's1', guildId: 'g1', name: 'котик', description: '', url: `/uploads/${HEX}.webp`, width: 160, height: 160, animated: true };
const GIF = { provider: 'klipy', slug: 'kot-1', mp4: 'https://gif.example/a.mp4', webp: 'https://gif.example/a.webp', jpg: 'https://gif.example/a.jpg', width: 400, height: 200 };

const messageWith = (parts: Partial<Message>): Message =>
  ({ id: '17000000000000001', channelId: 'c-src', authorId: ME, authorName: 'Алиса', content: '', attachments: [], reactions: [], replyTo: null, createdAt: '2026-12-01T10:00:00Z', ...parts }) as Message;

let link: FakeLink;

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal(
    'fetch',
    vi.fn(async () =>
      Response.json({
        channels: [
          { id: 'c-news', guildId: 'g1', name: 'новости' },
          { id: 'c-photo', guildId: 'g1', name: 'фото' },
        ],
        guilds: [{ id: 'g1', name: 'Клуб' }],
      }),
    ),
  );
  link = signInForForwarding();
});

afterEach(() => {
  endForwarding();
});

async function open(message: Message, onClose = vi.fn()) {
  const view = render(<ForwardModal message={message} onClose={onClose} />);
  await act(() => vi.advanceTimersByTimeAsync(0));
  return { ...view, onClose };
}

const previewLine = (container: HTMLElement) => container.querySelector('.forward-preview-line')?.textContent;
const previewPicture = (container: HTMLElement) => container.ownerDocument.querySelector<HTMLImageElement>('.forward-preview-picture');
const sends = () => link.sent.filter((frame) => frame.t === 'msg:send').map((frame) => frame.d as { channelId: string; nonce: string; retry?: true });
const nonceOf = (channelId: string) => sends().find((body) => body.channelId === channelId)!.nonce;
const press = async (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await act(() => vi.advanceTimersByTimeAsync(0));
};
const pick = (name: string) => fireEvent.click(screen.getByRole('option', { name }));

describe('the preview of the forwarded message', () => {
  it.each<[string, Partial<Message>, string, string | null]>([
    ['text with a picture', { content: 'смотри <@76561198000000003>', attachments: [IMAGE] }, 'смотри @человек', IMAGE.thumbUrl],
    ['a sticker', { sticker: STICKER as never }, 'котик', `/uploads/${HEX}_t.webp`],
    ['a GIF', { gif: GIF as never }, 'GIF', GIF.jpg],
    ['a file before a video', { attachments: [FILE, VIDEO] }, '2 вложения', VIDEO.thumbUrl],
    ['files only', { attachments: [FILE] }, '1 вложение', null],
  ])('%s', async (_, parts, line, picture) => {
    const { container } = await open(messageWith(parts));
    expect(previewLine(container.ownerDocument.body)).toBe(line);
    expect(previewPicture(container)?.getAttribute('src') ?? null).toBe(picture);
  });

  it.each([
    ['Изображение', [IMAGE, FILE]],
    ['Видео', [VIDEO]],
  ])('a picture that does not open gives way to "%s (не открылось)"', async (word, attachments) => {
    const { container } = await open(messageWith({ attachments }));
    fireEvent.error(previewPicture(container)!);
    expect(previewPicture(container)).toBeNull();
    expect(previewLine(container.ownerDocument.body)).toBe(`${word} (не открылось)`);
  });

  it('a spoiler picture is shown blurred', async () => {
    const { container } = await open(messageWith({ attachments: [{ ...IMAGE, spoiler: true }] }));
    expect(previewPicture(container)?.hasAttribute('data-spoiler')).toBe(true);
  });
});

describe('forwarding', () => {
  it('a refused place is repeated under its first nonce; the notice names every place that took it', async () => {
    const { onClose } = await open(messageWith({ content: 'встреча в восемь' }));
    pick('Канал новости, сервер Клуб');
    pick('Канал фото, сервер Клуб');
    fireEvent.click(screen.getAllByText('Глеб')[0]);
    await press('Отправить');
    act(() => acknowledge(nonceOf('c-news'), { id: '17000000000000009', channelId: 'c-news' } as Message));
    act(() => acknowledge(nonceOf('c-photo'), { id: '17000000000000010', channelId: 'c-photo' } as Message));
    act(() => refuse(nonceOf('dm-gleb'), { reason: 'slowmode' }, false));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alert').textContent).toBe('Не удалось переслатьГлеб — медленный режим');
    expect(screen.getAllByRole('option', { selected: true }).map((row) => row.textContent)).toEqual([expect.stringContaining('Глеб')]);

    await press('Отправить');
    expect(sends()).toHaveLength(4);
    expect(sends()[3]).toMatchObject({ channelId: 'dm-gleb', nonce: nonceOf('dm-gleb'), retry: true });
    act(() => acknowledge(sends()[3].nonce, { id: '17000000000000011', channelId: 'dm-gleb' } as Message));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onClose).toHaveBeenCalled();
    expect(app().toasts.at(-1)).toMatchObject({ authorName: 'Переслано 3 адресатам', preview: 'Глеб, #новости, #фото' });
  });

  it('a send that throws locks its place with the reason instead of leaving the window stuck', async () => {
    link.send = () => {
      throw new Error('сокет закрыт');
    };
    await open(messageWith({ content: 'встреча в восемь' }));
    pick('Канал новости, сервер Клуб');
    await press('Отправить');
    const row = screen.getByRole('option', { name: 'Канал новости, сервер Клуб' });
    expect(row.getAttribute('aria-disabled')).toBe('true');
    expect(row.getAttribute('title')).toBe('отправка не подтверждена. Проверьте переписку перед новой отправкой');
    expect(screen.getByRole('alert').textContent).toContain('Отправка не подтверждена. Проверьте переписку перед новой отправкой.');
    expect(screen.getByRole('button', { name: 'Отправить' })).toHaveProperty('disabled', true);
  });

  it('rows keep their order while conversations change, also when the channels did not load; a retry adds them', async () => {
    let answer = () => Response.json({ error: 'invalid' }, { status: 400 });
    vi.stubGlobal('fetch', vi.fn(async () => answer()));
    const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null, nickname: null });
    const dm = (id: string, name: string, at: string) => ({ id, type: 'dm', name: null, icon: null, members: [member(ME, 'Алиса'), member(`7656119800000000${id.length}`, name)], createdAt: at });
    useApp.setState({ dms: [dm('dm-a', 'Аня', '2026-12-02T00:00:00Z'), dm('dm-bb', 'Борис', '2026-12-01T00:00:00Z')] as never });
    await open(messageWith({ content: 'встреча в восемь' }));
    const labels = () => screen.getAllByRole('option').map((row) => row.querySelector('.forward-row-label')?.textContent);
    expect(labels()).toEqual(['Аня', 'Борис']);
    act(() => useApp.setState({ dms: [dm('dm-a', 'Аня', '2026-12-02T00:00:00Z'), dm('dm-bb', 'Борис', '2026-12-03T00:00:00Z')] as never }));
    expect(labels()).toEqual(['Аня', 'Борис']);

    answer = () => Response.json({ channels: [{ id: 'c-news', guildId: 'g1', name: 'новости' }] });
    await press('Повторить');
    expect(labels()).toEqual(['Борис', 'Аня', '#новости']);
  });
});
