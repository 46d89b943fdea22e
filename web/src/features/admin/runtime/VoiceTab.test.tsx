import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { loadWireValidation } from '../../../shared/wireValidation';
import { VoiceTab } from './VoiceTab';

const config = (value: number, revision: string) => ({ canEdit: true, revision: revision.repeat(64), entries: [{ key: 'voice.native', label: 'Звук', value, codeValue: 1, min: 0, max: 1, group: 'voice' }] });
let calls: { url: string; method: string }[];
let answers: Record<string, () => { status: number; body: unknown }>;

beforeAll(async () => {
  await loadWireValidation();
});

beforeEach(() => {
  calls = [];
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: '76561198000000001' } as never;
  useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online', isAdmin: true } as never });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET';
      calls.push({ url, method });
      const { status, body } = answers[`${method} ${url}`]?.() ?? { status: 200, body: {} };
      return new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
    }),
  );
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const setVisible = (visible: boolean) => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (visible ? 'visible' : 'hidden') });
  document.dispatchEvent(new Event('visibilitychange'));
};

describe('the voice tab', () => {
  it('a switch another operator changed first says so and reads the configuration again', async () => {
    let reads = 0;
    answers = {
      'GET /api/admin/configuration/runtime': () => ({ status: 200, body: config(reads++ === 0 ? 1 : 0, reads === 1 ? 'a' : 'b') }),
      'PUT /api/admin/configuration/runtime': () => ({ status: 409, body: { error: 'revision', message: 'Конфигурацию только что поменяли.' } }),
      'GET /api/admin/voice': () => ({ status: 200, body: { rooms: [] } }),
    };
    render(<VoiceTab />);
    fireEvent.click(await screen.findByRole('checkbox', { name: 'Звук через приложение у всех' }));
    expect(await screen.findByText('Настройки только что поменяли — значение перечитано, нажмите ещё раз.')).toBeTruthy();
    expect(calls.filter((call) => call.url === '/api/admin/configuration/runtime').map((call) => call.method)).toEqual(['GET', 'PUT', 'GET']);
    expect(await screen.findByText(/Выключен: все звонки идут через браузер/)).toBeTruthy();
  });

  it('reads the rooms every 5 seconds only while the page is visible', async () => {
    vi.useFakeTimers();
    answers = { 'GET /api/admin/voice': () => ({ status: 200, body: { rooms: [] } }), 'GET /api/admin/configuration/runtime': () => ({ status: 200, body: config(1, 'a') }) };
    setVisible(true);
    render(<VoiceTab />);
    const rooms = () => calls.filter((call) => call.url === '/api/admin/voice').length;
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(rooms()).toBe(3);
    act(() => setVisible(false));
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(rooms()).toBe(3);
    act(() => setVisible(true));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(rooms()).toBe(4);
  });
});
