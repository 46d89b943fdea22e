import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import { resetAdminGrant } from '../../services/api/adminGrant';
import { initialAppState, useApp } from '../../store/core/useApp';
import { loadWireValidation } from '../../shared/wireValidation';
import AdminView from './AdminView';
import { useConsoleDrafts } from './consoleDrafts';

const ME = '76561198000000001';
type Answer = { status: number; body?: unknown };
let answer: (url: string, init: RequestInit) => Answer;
let calls: { url: string; method: string; body: unknown; grant: string | null }[];

const OVERVIEW = { users: 3, online: [], guilds: 1, channels: 2, messages: 10, bannedUsers: 0, storageBytes: 1572864, recentUsers: [] };
const person = { steamId64: '76561198000000009', name: 'Вера', avatar: null, online: false, clients: { app: 0, web: 0 }, isAdmin: false, banned: false, protected: false, guilds: 0, voiceChannels: 0, createdAt: '2026-01-01T10:00:00Z' };

function signIn(isAdmin: boolean) {
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {}, isAdmin } as never });
}

beforeAll(async () => {
  await loadWireValidation();
});

beforeEach(() => {
  calls = [];
  answer = () => ({ status: 200, body: {} });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const headers = (init.headers ?? {}) as Record<string, string>;
      calls.push({ url, method: init.method ?? 'GET', body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined, grant: headers['X-QUORIN-Admin-MFA'] ?? null });
      const { status, body } = answer(url, init);
      return new Response(JSON.stringify(body ?? {}), { status, headers: { 'content-type': 'application/json' } });
    }),
  );
  useApp.setState({ ...initialAppState() });
  signIn(true);
  resetAdminGrant();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const routes = (table: Record<string, Answer>) => (url: string) => table[url.split('?')[0]] ?? { status: 200, body: {} };

describe('the staff console', () => {
  it('shows a person who is no operator the refusal screen and asks nothing', () => {
    signIn(false);
    render(<AdminView />);
    expect(screen.getByRole('heading', { name: 'Консоль оператора вам недоступна' })).toBeTruthy();
    expect(calls).toEqual([]);
  });

  it('an overview 404 empties the drafts and shows the refusal screen', async () => {
    useConsoleDrafts.setState({ owner: ME, drafts: { limits: { values: { a: '1' }, reason: '', unknown: false } } });
    answer = routes({ '/api/admin/overview': { status: 404, body: { error: 'not-found' } } });
    render(<AdminView />);
    expect(await screen.findByRole('heading', { name: 'Консоль оператора вам недоступна' })).toBeTruthy();
    expect(useConsoleDrafts.getState().drafts).toEqual({});
  });

  it('an overview 500 shows its failure with a retry while the other tabs work', async () => {
    answer = routes({
      '/api/admin/overview': { status: 500 },
      '/api/admin/attention': { status: 200, body: { reports: 100, support: 5, appeals: 0 } },
      '/api/admin/users': { status: 200, body: { строки: [person], курсор: null, ещё: false } },
    });
    render(<AdminView />);
    expect(await screen.findByRole('button', { name: 'Попробовать снова' })).toBeTruthy();
    const tabs = within(screen.getByRole('navigation', { name: 'Разделы консоли' })).getAllByRole('button');
    expect(tabs).toHaveLength(16);
    fireEvent.click(screen.getByRole('button', { name: 'Пользователи' }));
    expect(await screen.findByText('Вера')).toBeTruthy();
  });

  it('asks for a code when the grant is missing, keeps the drafts, and opens with the grant it bought', async () => {
    useConsoleDrafts.setState({ owner: ME, drafts: { limits: { values: { 'символов в сообщении|подписка': '8000' }, reason: '', unknown: false } } });
    let granted = false;
    answer = (url, init) => {
      if (url === '/api/admin/access') {
        granted = (JSON.parse(String(init.body)) as { code: string }).code === '123456';
        return granted ? { status: 200, body: { grant: 'grant-of-the-operator-1', expiresAt: Date.now() + 600_000 } } : { status: 403, body: { error: 'bad code' } };
      }
      if (!granted) return { status: 403, body: { error: 'admin-mfa-required' } };
      if (url === '/api/admin/attention') return { status: 200, body: { reports: 100, support: 5, appeals: 0 } };
      return { status: 200, body: OVERVIEW };
    };
    render(<AdminView />);
    const field = await screen.findByLabelText('Код из приложения');
    fireEvent.change(field, { target: { value: '654321' } });
    fireEvent.click(screen.getByRole('button', { name: 'Подтвердить' }));
    expect(await screen.findByText('Код не подошёл. Введите код, который приложение показывает сейчас.')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Код из приложения'), { target: { value: '123456' } });
    fireEvent.click(screen.getByRole('button', { name: 'Подтвердить' }));
    expect(await screen.findByText('1.5 МБ')).toBeTruthy();
    expect(useConsoleDrafts.getState().drafts.limits?.values).toEqual({ 'символов в сообщении|подписка': '8000' });
    // Badges of 100 and 5 read "99+" and "5"; none at 0.
    expect(await screen.findByLabelText('100 требуют внимания')).toHaveProperty('textContent', '99+');
    expect(screen.getByLabelText('5 требуют внимания').textContent).toBe('5');
    expect(screen.queryByLabelText('0 требуют внимания')).toBeNull();
    // Only the console's requests after the grant carry it; the code itself never repeated a request.
    const afterGrant = calls.slice(calls.findIndex((call) => call.url === '/api/admin/access' && call.body && (call.body as { code: string }).code === '123456') + 1);
    expect(afterGrant.every((call) => call.grant === 'grant-of-the-operator-1')).toBe(true);
    expect(calls.filter((call) => call.method === 'POST').map((call) => call.url)).toEqual(['/api/admin/access', '/api/admin/access']);
  });
});
