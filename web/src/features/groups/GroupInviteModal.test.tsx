import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ME, rest, setupRestStub } from '../../store/core/restStubForTests';
import type { DmSummary } from '../../shared/wire/people';
import { GroupInviteModal } from './GroupInviteModal';
import { readGroupLink, useGroupLinkChanges } from './groupLink';

setupRestStub();
beforeEach(() => {
  useGroupLinkChanges.setState({ mutation: null, clipboard: null, revision: 0 });
  Element.prototype.scrollIntoView = () => undefined;
});
afterEach(cleanup);

const id = (n: number) => `765611980000002${String(n).padStart(2, '0')}`;
const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null, nickname: null });
const group = (capacity: number, size: number): DmSummary =>
  ({ id: 'g1', type: 'group', name: 'Поход', icon: null, createdBy: ME, capacity, members: [member(ME, 'Я'), ...Array.from({ length: size - 1 }, (_, n) => member(id(90 + n), `Участник ${n}`))] }) as DmSummary;
const candidates = (count: number) => Array.from({ length: count }, (_, n) => ({ steamId64: id(n), name: `Гость ${n}`, avatar: null }));
const LINK = { code: 'AbCdEfGhJk', expiresAt: '2026-12-20T10:00:00.000Z' };

type Answers = Record<string, (method: string) => { status: number; body?: unknown }>;
async function open(dm: DmSummary, answers: Answers) {
  rest.answer = (url) => {
    const method = rest.fetches.at(-1)?.method ?? 'GET';
    return answers[url]?.(method) ?? { status: 404 };
  };
  render(<GroupInviteModal dm={dm} onClose={vi.fn()} />);
  await act(() => vi.advanceTimersByTimeAsync(0));
}
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

describe('the group link record', () => {
  it.each([
    { body: { code: 'AbCdEfGh0k', expiresAt: LINK.expiresAt }, read: undefined },
    { body: { code: 'AbCdEfGhlk', expiresAt: LINK.expiresAt }, read: undefined },
    { body: { code: LINK.code, expiresAt: '2026-12-20T10:00:00Z' }, read: undefined },
    { body: { code: null, expiresAt: null }, read: null },
    { body: LINK, read: LINK },
  ])('$body.code until $body.expiresAt', ({ body, read }) => {
    expect(readGroupLink(body)).toEqual(read);
  });
});

describe('the group invitation dialog', () => {
  it('with three free seats, three choices fill them and refuse the rest', async () => {
    await open(group(5, 2), { '/api/dms/candidates': () => ({ status: 200, body: { candidates: candidates(5) } }), '/api/dms/g1/invite': () => ({ status: 200, body: LINK }) });
    expect(screen.getByText('Вы можете добавить ещё 3 человека.')).toBeTruthy();
    for (let n = 0; n < 3; n += 1) fireEvent.click(screen.getAllByRole('option')[n]);
    expect(screen.getByText('Выбраны все свободные места.')).toBeTruthy();
    expect(screen.getAllByRole('option')[3].getAttribute('title')).toBe('В группе не больше 5 человек');
  });

  it('a link made with no confirmed answer holds the link buttons until a check reads', async () => {
    await open(group(10, 2), {
      '/api/dms/candidates': () => ({ status: 200, body: { candidates: [] } }),
      '/api/dms/g1/invite': (method) => (method === 'POST' ? { status: 502 } : { status: 200, body: { code: null, expiresAt: null } }),
    });
    fireEvent.click(button('Создать'));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(button('Создать').disabled).toBe(true);
    expect(screen.getByText(/Результат изменения ссылки неизвестен/)).toBeTruthy();
    fireEvent.click(button('Проверить ссылку'));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(button('Создать').disabled).toBe(false);
  });

  it('a live link shows its address and end; everyone free already in the group is said so', async () => {
    await open(group(10, 2), { '/api/dms/candidates': () => ({ status: 200, body: { candidates: [{ steamId64: id(90), name: 'Участник 0', avatar: null }] } }), '/api/dms/g1/invite': () => ({ status: 200, body: LINK }) });
    expect((screen.getByRole('textbox', { name: 'Ссылка-приглашение' }) as HTMLInputElement).value).toBe(`${location.origin}/g/AbCdEfGhJk`);
    expect(screen.getByText(/^Ваша ссылка-приглашение действительна до 20 декабря/)).toBeTruthy();
    expect(screen.getByText('Все, кого можно позвать, уже здесь. Остальных — ссылкой ниже.')).toBeTruthy();
  });

  it('adding five of whom two get no answer keeps those two chosen', async () => {
    let calls = 0;
    await open(group(10, 2), {
      '/api/dms/candidates': () => ({ status: 200, body: { candidates: candidates(5) } }),
      '/api/dms/g1/invite': () => ({ status: 200, body: LINK }),
      '/api/dms/g1/members': () => {
        const person = (rest.fetches.at(-1)?.body as { steamId64: string }).steamId64;
        calls += 1;
        return person === id(1) || person === id(3) ? { status: 0 } : { status: 200, body: { ok: true } };
      },
      '/api/dms': () => ({ status: 200, body: [] }),
    });
    for (let n = 0; n < 5; n += 1) fireEvent.click(screen.getAllByRole('option')[n]);
    fireEvent.click(button('Добавить'));
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(calls).toBe(7);
    expect(screen.getByRole('alert').textContent).toMatch(/^Сервер не ответил — добавлены не все\./);
    expect(screen.getAllByRole('button', { name: /^Убрать / }).map((chip) => chip.getAttribute('aria-label'))).toEqual(['Убрать Гость 1', 'Убрать Гость 3']);
  });
});
