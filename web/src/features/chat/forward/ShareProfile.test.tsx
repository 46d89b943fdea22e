import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeLink } from '../../../store/core/fakeLinkForTests';
import { app } from '../../../store/core/useApp';
import { acknowledge, refuse } from '../../../store/chat/outboxSend';
import type { Message } from '../../../store';
import { ForwardModal } from './ForwardModal';
import { ME, endForwarding, signInForForwarding } from './forwardSessionForTests';

const VERA = '76561198000000002';
const PROFILE = { steamId64: VERA, name: 'Вера', avatar: null, limited: false };

let link: FakeLink;
let byNonce: (nonces: string[]) => unknown = () => ({ nonces: {}, messages: [] });

beforeEach(() => {
  vi.useFakeTimers();
  document.documentElement.setAttribute('data-меньше-движения', '1');
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init?: RequestInit) => {
      const body = url.includes('/forward-targets')
        ? { channels: [{ id: 'c-news', guildId: 'g1', name: 'новости' }], guilds: [{ id: 'g1', name: 'Клуб' }] }
        : byNonce((JSON.parse(String(init?.body)) as { nonces: string[] }).nonces);
      return new Response(JSON.stringify(body), { status: 200, headers: { 'content-type': 'application/json' } });
    }),
  );
  link = signInForForwarding();
});

afterEach(() => {
  endForwarding();
  document.documentElement.removeAttribute('data-меньше-движения');
});

const nonces = () => link.sent.filter((frame) => frame.t === 'msg:send').map((frame) => frame.d as { channelId: string; nonce: string; retry?: true });
const nonceOf = (channelId: string) => nonces().find((body) => body.channelId === channelId)!.nonce;
const echo = (channelId: string) => act(() => acknowledge(nonceOf(channelId), { id: '17000000000000009', channelId } as Message));
const press = async (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await act(() => vi.advanceTimersByTimeAsync(0));
};

async function openAndPick(onClose = vi.fn()) {
  render(<ForwardModal kind="profile" profile={PROFILE} onClose={onClose} />);
  await act(() => vi.advanceTimersByTimeAsync(0));
  fireEvent.click(screen.getByRole('option', { name: 'Канал новости, сервер Клуб' }));
  fireEvent.click(screen.getAllByText('Глеб')[0]);
  return onClose;
}

describe('sharing a profile', () => {
  it('a refused place is repeated alone under its nonce; all sent closes with the names', async () => {
    const onClose = await openAndPick();
    fireEvent.change(screen.getByLabelText('Добавить сообщение (необязательно)'), { target: { value: 'знакомьтесь' } });
    await press('Отправить');
    expect(screen.getByRole('button', { name: 'Отправляю…' })).toHaveProperty('disabled', true);
    echo('c-news');
    act(() => refuse(nonceOf('dm-gleb'), { reason: 'slowmode' }, false));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alert').textContent).toContain('Не удалось отправить профиль');
    expect(screen.getByRole('alert').textContent).toContain('Глеб — медленный режим');
    expect(screen.getByRole('alert').textContent).toContain('Повтор отправит исходное сообщение оставшимся получателям.');
    expect(screen.getByLabelText('Добавить сообщение (необязательно)')).toHaveProperty('readOnly', true);

    await press('Повторить');
    expect(nonces()).toHaveLength(3);
    expect(nonces()[2]).toMatchObject({ channelId: 'dm-gleb', nonce: nonceOf('dm-gleb'), retry: true });
    act(() => acknowledge(nonces()[2].nonce, { id: '17000000000000010', channelId: 'dm-gleb' } as Message));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onClose).toHaveBeenCalled();
    expect(app().toasts.at(-1)).toMatchObject({ authorName: 'Профиль отправлен', preview: '#новости, Глеб' });
  });

  it('a send nobody answered is checked by nonce, never sent again', async () => {
    const onClose = await openAndPick();
    await press('Отправить');
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(screen.getByRole('alert').textContent).toContain('Отправка не подтверждена');
    expect(screen.getByRole('alert').textContent).toContain('Проверка доставки ищет отправленное сообщение и не отправляет его повторно.');
    byNonce = (asked) => ({
      nonces: Object.fromEntries(asked.map((nonce, index) => [nonce, `m${index}`])),
      messages: asked.map((nonce, index) => ({ id: `m${index}`, authorId: ME, channelId: nonces().find((body) => body.nonce === nonce)!.channelId })),
    });
    await press('Проверить доставку');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(nonces()).toHaveLength(2);
    expect(onClose).toHaveBeenCalled();
  });

  it.each<[Partial<typeof PROFILE>, string, string]>([
    [{ limited: false }, 'Профиль QUORIN', 'Каждый получатель увидит только доступные ему данные.'],
    [{ limited: true }, 'Доступ ограничен', 'Доступ к профилю ограничен. Отправка ссылки не меняет настройки приватности.'],
    [{ steamId64: 'никто' }, 'Профиль QUORIN', 'Ссылка недоступна. Откройте профиль заново.'],
  ])('the summary of %o', async (change, kind, note) => {
    render(<ForwardModal kind="profile" profile={{ ...PROFILE, ...change }} onClose={() => undefined} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText(kind)).toBeTruthy();
    expect(screen.getByText(note)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Копировать' }) === null).toBe(change.steamId64 !== undefined);
  });

  it('a clipboard that does not answer leaves the link in a selected field', async () => {
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: () => new Promise(() => undefined) } });
    render(<ForwardModal kind="profile" profile={PROFILE} onClose={() => undefined} />);
    await press('Копировать');
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(screen.getByText('Буфер обмена не ответил. Скопируйте ссылку из поля вручную.')).toBeTruthy();
    expect((screen.getByLabelText('Ссылка на профиль') as HTMLInputElement).value).toMatch(/\/u\/76561198000000002$/);
  });
});
