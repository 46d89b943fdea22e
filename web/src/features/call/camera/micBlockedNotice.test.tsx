import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useVoice } from '../../../store/voice';
import { MicBlockedNotice } from './MicBlockedNotice';

const emitted: string[] = [];
vi.mock('../../../services/desktop/desktopActions', () => ({ resetMicrophone: () => emitted.push('mic-reset') }));
let shell = false;
vi.mock('../../../services/bridge/nativeBridge', async (original) => ({ ...(await original<object>()), isDesktopShell: () => shell }));

function permission(state: PermissionState) {
  Object.defineProperty(navigator, 'permissions', { configurable: true, value: { query: async () => Object.assign(new EventTarget(), { state }) } });
}
function capture(answer: () => Promise<MediaStream>) {
  Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: { getUserMedia: answer } });
}
const settle = () => act(async () => void (await new Promise((done) => setTimeout(done, 0))));

beforeEach(() => {
  emitted.length = 0;
  shell = false;
  useVoice.setState({ micBlocked: false });
});

afterEach(() => cleanup());

describe('the microphone-blocked notice', () => {
  it('shows while the browser denies the microphone; a silent refusal says so', async () => {
    permission('denied');
    capture(async () => Promise.reject(Object.assign(new Error('denied'), { name: 'NotAllowedError' })));
    render(<MicBlockedNotice />);
    await settle();
    screen.getByText('Нет доступа к микрофону');
    fireEvent.click(screen.getByRole('button', { name: 'Запросить доступ' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Окно доступа не появилось — браузер отверг запрос молча. Только через замок.');
  });

  it('a granted request clears the block and closes', async () => {
    permission('prompt');
    useVoice.setState({ micBlocked: true });
    capture(async () => ({ getTracks: () => [{ stop: () => undefined }] }) as unknown as MediaStream);
    render(<MicBlockedNotice />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Запросить доступ' }));
    await settle();
    expect(useVoice.getState().micBlocked).toBe(false);
    expect(screen.queryByText('Нет доступа к микрофону')).toBeNull();
  });

  it('in the desktop program asks for the reset only when the user clicks it', async () => {
    shell = true;
    permission('prompt');
    useVoice.setState({ micBlocked: true });
    render(<MicBlockedNotice />);
    await settle();
    expect(emitted).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Починить и перезапустить' }));
    expect(emitted).toEqual(['mic-reset']);
    fireEvent.click(screen.getByRole('button', { name: 'Позже' }));
    expect(useVoice.getState().micBlocked).toBe(false);
  });

  it('stays away while the microphone is allowed and nothing is blocked', async () => {
    permission('granted');
    render(<MicBlockedNotice />);
    await settle();
    expect(screen.queryByText('Нет доступа к микрофону')).toBeNull();
  });
});
