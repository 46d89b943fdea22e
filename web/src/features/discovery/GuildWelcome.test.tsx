import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, expect, it, vi } from 'vitest';
import * as api from '../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../services/session/signedInForTests';
import { GuildWelcome } from './GuildWelcome';

const IMG = '<img src=x onerror=alert(1)>';
type Reply = { status: number; body?: unknown };
const outcome = ({ status, body }: Reply): api.RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: status < 300 ? null : ((body ?? null) as Record<string, unknown> | null) });
const form = (extra: Record<string, unknown>) => ({ guildId: 'g1', name: 'Кино', icon: null, member: true, rulesPending: false, rules: [], onboarding: [], ...extra });
const QUESTIONS = [
  { id: 'game', prompt: `Во что играете? ${IMG}`, multi: false, required: true, options: [{ id: 'chess', label: IMG }, { id: 'go', label: 'Го' }] },
  { id: 'extra', prompt: 'Ещё', multi: true, required: false, options: [{ id: 'a', label: 'А' }] },
];

let sent: { path: string; body: unknown }[];
function serve(route: (path: string) => Reply) {
  sent = [];
  vi.spyOn(api, 'запрос').mockImplementation(async (path, init) => {
    if (init?.method === 'POST') sent.push({ path, body: typeof init.body === 'string' ? JSON.parse(init.body) : null });
    return outcome(route(path));
  });
}
const settle = () => act(async () => undefined);

endEachTestSignedOut();
beforeEach(() => signInForTests());

it.each([
  ['accepted rules and no questions', { status: 200, body: form({ rules: ['Без спама'] }) }],
  ['a server that is gone', { status: 404, body: { error: 'not-found' } }],
])('a welcome form with %s closes at once', async (_, reply) => {
  const onClose = vi.fn();
  serve(() => reply);
  render(<GuildWelcome guildId="g1" onClose={onClose} />);
  await settle();
  expect(onClose).toHaveBeenCalledTimes(1);
});

it('rules first, then the questions: a required one is asked for, the answers go out, and texts stay text', async () => {
  const onClose = vi.fn();
  serve((path) => (path.endsWith('/join-form') ? { status: 200, body: form({ name: IMG, rulesPending: true, rules: [`Правило ${IMG}`], onboarding: QUESTIONS }) } : { status: 200, body: { ok: true } }));
  render(<GuildWelcome guildId="g1" onClose={onClose} />);
  await settle();
  const dialog = screen.getByRole('dialog');
  expect(screen.getByRole('heading', { name: `Добро пожаловать на «${IMG}»` })).toBeTruthy();
  expect(screen.getByRole('listitem').textContent).toBe(`Правило ${IMG}`);
  fireEvent.click(screen.getByRole('button', { name: 'Принимаю правила' }));
  await settle();
  expect(sent.map((item) => item.path)).toEqual(['/api/guilds/g1/rules/accept']);
  expect(screen.queryByRole('button', { name: 'Пропустить' })).toBeNull();
  fireEvent.click(screen.getByRole('button', { name: 'Готово' }));
  expect(screen.getByText('Выберите хотя бы один ответ.')).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: IMG }));
  fireEvent.click(screen.getByRole('button', { name: 'Готово' }));
  await settle();
  expect(sent.at(-1)).toEqual({ path: '/api/guilds/g1/onboarding', body: { answers: { game: ['chess'] } } });
  expect(dialog.querySelector('img, [onerror]')).toBeNull();
  expect(onClose).toHaveBeenCalledTimes(1);
});

it('the refusal "onboarding-required" marks its question; questions none of which is required may be skipped', async () => {
  const onClose = vi.fn();
  const optional = QUESTIONS.map((question) => ({ ...question, required: false }));
  serve((path) => (path.endsWith('/join-form') ? { status: 200, body: form({ onboarding: optional }) } : { status: 400, body: { error: 'onboarding-required', field: 'extra' } }));
  render(<GuildWelcome guildId="g1" onClose={onClose} />);
  await settle();
  fireEvent.click(screen.getByRole('button', { name: 'Готово' }));
  await settle();
  const marked = screen.getByText('Выберите хотя бы один ответ.').closest('fieldset');
  expect(marked?.getAttribute('data-field')).toBe('extra');
  fireEvent.click(screen.getByRole('button', { name: 'Пропустить' }));
  expect(onClose).toHaveBeenCalledTimes(1);
});
