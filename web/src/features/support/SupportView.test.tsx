import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import { loadWireValidation } from '../../shared/wireValidation';
import { initialAppState, useApp } from '../../store/core/useApp';
import { onEvent } from '../../store/session/frames';
import { useSupportOperation } from './supportOperation';
import { NewTicketDialog } from './NewTicketDialog';
import { SupportView } from './SupportView';

const at = '2026-12-28T10:00:00.000Z';
const ticket = { id: 't1', category: 'bug', subject: 'Микрофон', status: 'waiting_user', unread: false, createdAt: at, updatedAt: at, lastMessageAt: at };
let messages: { id: string; authorRole: string; body: string; createdAt: string }[];
let answers: Record<string, (body: unknown) => { status: number; body: unknown } | Promise<{ status: number; body: unknown }>>;
let calls: string[];

beforeAll(async () => {
  await loadWireValidation();
});

beforeEach(() => {
  calls = [];
  messages = [{ id: 'm1', authorRole: 'admin', body: '<img src=x onerror=alert(1)>Ответ', createdAt: at }];
  answers = {
    'GET /api/support/tickets': () => ({ status: 200, body: { строки: [ticket], ещё: false, курсор: null } }),
    'GET /api/support/tickets/t1': () => ({ status: 200, body: { ticket, messages } }),
    'GET /api/support/unread': () => ({ status: 200, body: { unread: 0 } }),
  };
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
  useSupportOperation.setState({ operation: null });
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: '76561198000000001' } as never;
  useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' } as never });
  useApp.setState({ ...initialAppState() });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const key = `${init.method ?? 'GET'} ${url}`;
      calls.push(key);
      const { status, body } = await (answers[key]?.(typeof init.body === 'string' ? JSON.parse(init.body) : undefined) ?? { status: 404, body: { error: 'not found' } });
      return new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
    }),
  );
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the support view', () => {
  it('shows the answer as text, and a support:update reads the thread again', async () => {
    render(<SupportView />);
    expect(await screen.findByText('<img src=x onerror=alert(1)>Ответ')).toBeTruthy();
    expect(document.querySelector('.support-thread img')).toBeNull();
    messages = [...messages, { id: 'm2', authorRole: 'admin', body: 'Ещё ответ', createdAt: at }];
    act(() => onEvent({ t: 'support:update', d: { kind: 'reply' } }));
    expect(await screen.findByText('Ещё ответ')).toBeTruthy();
  });

  it('keeps a draft edited while its reply was on the way', async () => {
    let release: () => void = () => undefined;
    answers['POST /api/support/tickets/t1/messages'] = () => new Promise((done) => (release = () => done({ status: 200, body: { ok: true } })));
    render(<SupportView />);
    const box = await screen.findByLabelText('Ваше сообщение');
    fireEvent.change(box, { target: { value: 'первое' } });
    fireEvent.click(screen.getByRole('button', { name: 'Отправить' }));
    fireEvent.change(box, { target: { value: 'первое и второе' } });
    await act(async () => release());
    await vi.waitFor(() => expect(calls.filter((call) => call === 'GET /api/support/tickets/t1').length).toBeGreaterThan(1));
    expect((screen.getByLabelText('Ваше сообщение') as HTMLTextAreaElement).value).toBe('первое и второе');
  });

  it('a reply refused 409 "other" leaves its outcome unknown and blocks every further change', async () => {
    answers['POST /api/support/tickets/t1/messages'] = () => ({ status: 409, body: { error: 'other' } });
    render(<SupportView />);
    fireEvent.change(await screen.findByLabelText('Ваше сообщение'), { target: { value: 'привет' } });
    fireEvent.click(screen.getByRole('button', { name: 'Отправить' }));
    expect((await screen.findAllByText(/Исход предыдущего действия неизвестен/)).length).toBeGreaterThan(0);
    expect(screen.getByRole('button', { name: 'Отправить' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'Закрыть' })).toHaveProperty('disabled', true);
    // Reading again shows the tickets but settles nothing.
    fireEvent.click(screen.getByRole('button', { name: 'Обновить обращения' }));
    expect(useSupportOperation.getState().operation?.state).toBe('unknown');
  });

  it('a fourth open ticket is refused with its own text and may be tried again', async () => {
    answers['GET /api/support/tickets'] = () => ({ status: 200, body: { строки: [], ещё: false, курсор: null } });
    answers['POST /api/support/tickets'] = () => ({ status: 429, body: { error: 'too many open tickets' } });
    render(<SupportView />);
    fireEvent.click(await screen.findByRole('button', { name: 'Создать обращение' }));
    fireEvent.change(screen.getByPlaceholderText('Например: не работает микрофон'), { target: { value: 'Не слышно' } });
    fireEvent.change(screen.getByPlaceholderText(/Опишите шаги/), { target: { value: 'Собеседники меня не слышат' } });
    fireEvent.click(screen.getByRole('button', { name: 'Отправить в поддержку' }));
    expect(await screen.findByText('Можно держать не больше трёх открытых обращений.')).toBeTruthy();
    expect(useSupportOperation.getState().operation).toBeNull();
    expect(screen.getByRole('button', { name: 'Отправить в поддержку' })).toHaveProperty('disabled', false);
  });

  it('another account builds the workspace afresh, and with no session only the note is left', async () => {
    render(<SupportView />);
    expect(await screen.findByText('Микрофон', { selector: 'strong' })).toBeTruthy();
    const other = { ...ticket, id: 't2', subject: 'Вход' };
    answers['GET /api/support/tickets'] = () => ({ status: 200, body: { строки: [other], ещё: false, курсор: null } });
    answers['GET /api/support/tickets/t2'] = () => ({ status: 200, body: { ticket: other, messages: [] } });
    act(() => {
      sessionCore.lifetime = { epoch: sessionCore.epoch, actor: '76561198000000002' } as never;
      useSession.setState({ user: { steamId64: '76561198000000002', name: 'Борис', avatar: null, status: 'online' } as never });
    });
    expect(await screen.findByText('Вход', { selector: 'strong' })).toBeTruthy();
    expect(screen.queryByText('Микрофон')).toBeNull();
    act(() => {
      sessionCore.lifetime = null;
      useSession.setState({ status: 'out', user: null } as never);
    });
    expect(screen.getByText('Сессия изменилась. Откройте поддержку заново после входа.')).toBeTruthy();
    expect(screen.queryByText('Вход')).toBeNull();
  });

  it('the new ticket dialog open when the session ends shows only the note', async () => {
    render(<NewTicketDialog category="bug" onClose={() => undefined} onCreated={() => undefined} />);
    expect(screen.getByRole('button', { name: 'Отправить в поддержку' })).toBeTruthy();
    act(() => {
      sessionCore.lifetime = null;
      useSession.setState({ status: 'out', user: null } as never);
    });
    expect(screen.getByText('Сессия изменилась. Откройте поддержку заново после входа.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Отправить в поддержку' })).toBeNull();
  });
});
