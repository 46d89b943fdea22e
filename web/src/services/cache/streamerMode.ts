// Streamer mode hides the content of system notifications, per account on this device.
import { create } from 'zustand';

interface StreamerModeState {
  accountId: string | null;
  enabled: boolean;
  saveError: boolean;
}

export const useStreamerMode = create<StreamerModeState>(() => ({ accountId: null, enabled: false, saveError: false }));

const keyOf = (accountId: string) => `quoval_streamer:${accountId}`;

export function bindStreamerMode(accountId: string | null): void {
  if (useStreamerMode.getState().accountId === accountId) return;
  let enabled = false;
  if (accountId !== null) {
    try {
      enabled = localStorage.getItem(keyOf(accountId)) === '1';
    } catch {
      enabled = false;
    }
  }
  useStreamerMode.setState({ accountId, enabled, saveError: false });
}

export function setStreamerMode(enabled: boolean): void {
  const { accountId } = useStreamerMode.getState();
  if (accountId === null) return;
  let saveError = false;
  try {
    localStorage.setItem(keyOf(accountId), enabled ? '1' : '0');
  } catch {
    saveError = true;
  }
  useStreamerMode.setState({ enabled, saveError });
}

export function maskNotification(title: string, body: string, tag: string): { title: string; body: string } {
  if (useStreamerMode.getState().enabled && !tag.startsWith('call:')) return { title: 'QUORIN', body: 'Новое уведомление' };
  return { title, body };
}
