import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bindStreamerMode } from '../../../../services/cache/streamerMode';
import { useSession } from '../../../../services/session/useSession';
import { useApp } from '../../../../store';
import { ME, rest, setupRestStub } from '../../../../store/core/restStubForTests';
import { resetSettingsSync } from '../../../../store/session/settingsSync';
import PrivacyPage from './PrivacyPage';

setupRestStub();
beforeEach(() => {
  resetSettingsSync();
  localStorage.clear();
  bindStreamerMode(null);
  bindStreamerMode(ME);
});
afterEach(cleanup);

const settings = () => useSession.getState().user?.settings as Record<string, unknown>;
const withSettings = (values: Record<string, unknown>) => useSession.getState().updateSettings(values);
const saves = () => rest.fetches.filter((call) => call.method === 'PATCH').map((call) => call.body);
const toasts = () => useApp.getState().toasts.map((toast) => [toast.authorName, toast.preview, toast.where]);
const switchOf = (name: string) => screen.getByRole('switch', { name: new RegExp(`^${name}`) });
const settle = async () => {
  await act(() => vi.advanceTimersByTimeAsync(400));
  for (let i = 0; i < 4; i += 1) await act(() => Promise.resolve());
};

describe('privacy page', () => {
  it.each([
    [{ status: 403, body: { error: 'нечто' } }, 'Не удалось сохранить — проверьте связь и попробуйте снова.'],
    [{ status: 403, body: { error: 'invites-paused' } }, 'Приглашения на этот сервер временно приостановлены.'],
  ])('a refused findable save (%o) puts the choice back and tells why', async (answer, text) => {
    withSettings({ findable: 'mutual' });
    rest.answer = () => answer;
    render(<PrivacyPage />);
    fireEvent.click(screen.getByRole('radio', { name: /^Никто\s*Поиском/ }));
    expect(screen.getByRole('radio', { name: /^Никто\s*Поиском/ }).getAttribute('aria-checked')).toBe('true');
    await settle();
    expect(saves()).toEqual([{ findable: 'nobody' }]);
    expect(screen.getByRole('radio', { name: /^Только свои/ }).getAttribute('aria-checked')).toBe('true');
    expect(settings().findable).toBe('mutual');
    expect(toasts()).toEqual([['Настройки', text, 'приватность']]);
  });

  it('a save without an answer is not a refusal: the choice stays as sent and the toast says it is unconfirmed', async () => {
    withSettings({ findable: 'mutual' });
    rest.answer = () => ({ status: 0 });
    render(<PrivacyPage />);
    fireEvent.click(screen.getByRole('radio', { name: /^Никто\s*Поиском/ }));
    await settle();
    expect(settings().findable).toBe('nobody');
    expect(toasts()).toEqual([['Настройки', 'Сохранение не подтверждено. Автоматического повтора нет. Перезагрузите приложение и проверьте настройки перед следующей правкой.', 'приватность']]);
  });

  it('picking the chosen value sends nothing; a foreign stored value reads as the default', async () => {
    withSettings({ findable: 'соседи' });
    render(<PrivacyPage />);
    fireEvent.click(screen.getByRole('radio', { name: /^Все\s*Как сейчас: вас найдёт/ }));
    await settle();
    expect(saves()).toEqual([]);
  });

  it('invisibility that ran out shows off; turning it on sends no end', async () => {
    withSettings({ invisible: true, invisibleUntil: Date.now() - 1000, hideActivity: true });
    render(<PrivacyPage />);
    expect(switchOf('Невидимый режим').getAttribute('aria-checked')).toBe('false');
    expect(switchOf('Показывать, что я в разговоре').getAttribute('aria-checked')).toBe('false');
    expect(screen.getByText('Сейчас не действует: активность скрыта полностью.')).toBeTruthy();
    fireEvent.click(switchOf('Невидимый режим'));
    await settle();
    expect(saves()).toEqual([{ invisible: true, invisibleUntil: null }]);
    expect(switchOf('Скрывать активность').getAttribute('aria-disabled')).toBe('true');
  });

  it('turning "Все" off leaves the narrower circles as they were and lets them be changed', async () => {
    withSettings({ frGuildMembers: false });
    render(<PrivacyPage />);
    expect(switchOf('Участники моих серверов').getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(switchOf('Все'));
    expect(switchOf('Участники моих серверов').getAttribute('aria-checked')).toBe('false');
    expect(switchOf('Друзья моих друзей').getAttribute('aria-checked')).toBe('true');
    expect(switchOf('Участники моих серверов').hasAttribute('aria-disabled')).toBe(false);
    expect(screen.getByText(/Остальные получат отказ/)).toBeTruthy();
    await settle();
    expect(saves()).toEqual([{ frEveryone: false }]);
  });

  it('streamer mode is kept per account', () => {
    render(<PrivacyPage />);
    fireEvent.click(switchOf('Режим стримера'));
    expect(localStorage.getItem(`quoval_streamer:${ME}`)).toBe('1');
    act(() => bindStreamerMode('76561198000000002'));
    expect(switchOf('Режим стримера').getAttribute('aria-checked')).toBe('false');
    act(() => bindStreamerMode(ME));
    expect(switchOf('Режим стримера').getAttribute('aria-checked')).toBe('true');
  });

  it('the adult warning is the negation of the stored flag, and the lists stay out of the search', () => {
    render(<PrivacyPage />);
    fireEvent.click(switchOf('Предупреждать перед каналами 18+'));
    expect(useApp.getState().возрастВезде).toBe(true);
    expect(screen.getByRole('heading', { name: 'Заблокированные' }).closest('[data-поиск-нет]')).not.toBeNull();
  });
});
