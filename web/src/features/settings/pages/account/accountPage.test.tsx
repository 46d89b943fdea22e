import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useStreamerMode } from '../../../../services/cache/streamerMode';
import { formatRecoveryCode } from '../../../../shared/accountRules';
import { useAccountSecurity } from '../../../../store/session';
import AccountPage from './AccountPage';
import { accountCall } from './accountRequests';
import { accountRecord, json, never, route, sentTo, service, setUpService, toastTexts } from './accountServiceForTests';
import { CodeCells } from './CodeCells';
import { PASSWORD_UNKNOWN } from './PasswordRow';
import { UNKNOWN_2FA } from './TwoFactorRow';
import { UNKNOWN_TEXT } from './UsernameRow';
import { accountRecordSchema } from '../../../../shared/wire/account';

const SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';
const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const type = (label: string | RegExp, value: string, at = 0) => fireEvent.change(screen.getAllByLabelText(label)[at], { target: { value } });

beforeEach(setUpService);
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the account requests', () => {
  it('a non-JSON 502 is "http_502" of unknown outcome; no answer is "network"', async () => {
    route('POST /api/account/password', () => new Response('<html>bad gateway</html>', { status: 502 }));
    expect(await accountCall('/api/account/password', accountRecordSchema, { method: 'POST' })).toEqual({ ok: false, fail: { error: 'http_502' }, unknown: true });
    route('POST /api/account/password', () => Promise.reject(new TypeError('Failed to fetch')));
    expect(await accountCall('/api/account/password', accountRecordSchema, { method: 'POST' })).toEqual({ ok: false, fail: { error: 'network' }, unknown: true });
    route('POST /api/account/password', () => json({ error: 'bad password' }, 403));
    expect(await accountCall('/api/account/password', accountRecordSchema, { method: 'POST' })).toMatchObject({ fail: { error: 'bad password' }, unknown: false });
  });
});

describe('the code entry', () => {
  function Entry({ onComplete }: { onComplete: (value: string) => void }) {
    const [value, setValue] = useState('');
    return <CodeCells label="Код" value={value} onChange={setValue} onComplete={onComplete} />;
  }

  it('keeps the six digits of a paste with blanks and dashes, fills the cells and completes', () => {
    const complete = vi.fn();
    const { container } = render(<Entry onComplete={complete} />);
    fireEvent.paste(screen.getByLabelText('Код'), { clipboardData: { getData: () => ' 12-34 5\u00a06-7 ' } });
    expect((screen.getByLabelText('Код') as HTMLInputElement).value).toBe('123456');
    expect([...container.querySelectorAll('.acc-code-cell')].map((cell) => cell.textContent)).toEqual(['1', '2', '3', '4', '5', '6']);
    expect(complete).toHaveBeenCalledWith('123456');
    fireEvent.keyDown(screen.getByLabelText('Код'), { key: 'Enter' });
    expect(complete).toHaveBeenCalledTimes(2);
  });
});

describe('the login-name row', () => {
  beforeEach(() => vi.useFakeTimers());

  async function startChange() {
    render(<AccountPage />);
    await flush();
    fireEvent.click(screen.getAllByRole('button', { name: 'Изменить' })[0]);
    type('Новый логин', 'Alisa');
    type('Текущий пароль', 'пароль-алисы');
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить логин' }));
    await flush();
  }

  it('an unanswered change reads unknown after 12 s, blocks another and is settled by a check no sooner than 2 s apart', async () => {
    route('POST /api/account/username', never);
    await startChange();
    const sent = sentTo('POST /api/account/username')[0].body;
    expect(sent).toMatchObject({ username: 'alisa', current: 'пароль-алисы', expectedVersion: 0 });
    expect(sent).not.toHaveProperty('code');
    await act(() => vi.advanceTimersByTimeAsync(11_900));
    expect(screen.queryByText(UNKNOWN_TEXT)).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(screen.getByText(UNKNOWN_TEXT)).toBeTruthy();
    expect(screen.queryAllByRole('button', { name: 'Изменить' })).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Запретить позднюю смену' })).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Проверить результат' }));
    await flush();
    expect(screen.getByText(UNKNOWN_TEXT)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Проверить результат' }));
    expect(screen.getByText('Дождитесь завершения текущей проверки.')).toBeTruthy();
    expect(sentTo('GET /api/account')).toHaveLength(2);

    await act(() => vi.advanceTimersByTimeAsync(2000));
    const landed = { version: 1, lastOperationId: sent.operationId, lastOutcome: 'changed', nextAllowedAt: '2026-12-19T10:00:00.000Z' };
    route('GET /api/account', () => json(accountRecord({ username: 'alisa', usernameChange: { ...accountRecord().usernameChange, ...landed } })));
    fireEvent.click(screen.getByRole('button', { name: 'Проверить результат' }));
    await flush();
    expect(screen.queryByText(UNKNOWN_TEXT)).toBeNull();
    expect(toastTexts()).toContain('Логин изменён: alisa. Пароль остался прежним.');
    expect(screen.getByText('alisa')).toBeTruthy();
  });

  it('a fence that cancels the late change says so and reads the account again', async () => {
    route('POST /api/account/username', never);
    await startChange();
    await act(() => vi.advanceTimersByTimeAsync(12_000));
    const { operationId } = sentTo('POST /api/account/username')[0].body;
    route('POST /api/account/username/resolve', () => json({ ok: true, outcome: 'cancelled', username: 'alice', version: 1, operationId, nextAllowedAt: null }));
    fireEvent.click(screen.getByRole('button', { name: 'Запретить позднюю смену' }));
    await flush();
    expect(sentTo('POST /api/account/username/resolve')[0].body).toEqual({ operationId, expectedVersion: 0 });
    expect(toastTexts()).toContain('Запрет подтверждён. Обновляем данные аккаунта.');
    expect(screen.queryByText(UNKNOWN_TEXT)).toBeNull();
  });

  it('an answer over 8192 bytes counts as none', async () => {
    route('POST /api/account/username', () => json({ ok: true, padding: 'x'.repeat(9000) }));
    await startChange();
    expect(screen.getByText(UNKNOWN_TEXT)).toBeTruthy();
  });
});

describe('password and e-mail', () => {
  it('a password change applied but answered by a bare 502 stays unknown until the account is read again', async () => {
    route('POST /api/account/password', () => new Response('bad gateway', { status: 502 }));
    render(<AccountPage />);
    await screen.findByText('alice');
    type('Текущий пароль', 'пароль-алисы');
    type('Новый пароль', 'новый-пароль');
    type('Ещё раз', 'новый-пароль');
    fireEvent.click(screen.getByRole('button', { name: 'Сменить пароль' }));
    expect(await screen.findByText(PASSWORD_UNKNOWN)).toBeTruthy();
    expect(toastTexts()).not.toContain('Не получилось. Попробуйте ещё раз.');
    type('Текущий пароль', 'пароль-алисы');
    type('Новый пароль', 'другой-пароль');
    type('Ещё раз', 'другой-пароль');
    expect((screen.getByRole('button', { name: 'Сменить пароль' }) as HTMLButtonElement).disabled).toBe(true);

    route('GET /api/account', () => json(accountRecord({ passwordChangedAt: '2026-12-17T21:00:00.000Z' })));
    fireEvent.click(screen.getAllByRole('button', { name: 'Проверить результат' })[0]);
    await vi.waitFor(() => expect(toastTexts()).toContain('Пароль изменён.'));
    expect(screen.queryByText(PASSWORD_UNKNOWN)).toBeNull();
  });

  it('streamer mode never shows the address and disables the new one', async () => {
    useStreamerMode.setState({ enabled: true });
    route('GET /api/account', () => json(accountRecord({ pendingEmail: 'next@example.test' })));
    route('POST /api/account/email/challenge', () => json({ ok: true }));
    const { container } = render(<AccountPage />);
    await screen.findByText('alice');
    expect(container.textContent).not.toMatch(/alice@|a•+@example|next@example/);
    expect(screen.queryByRole('button', { name: 'Показать' })).toBeNull();
    fireEvent.click(screen.getAllByRole('button', { name: 'Изменить' })[1]);
    fireEvent.paste(await screen.findByLabelText('Код из письма'), { clipboardData: { getData: () => '123456' } });
    fireEvent.click(screen.getByRole('button', { name: 'Далее' }));
    expect((screen.getByLabelText('Новый адрес') as HTMLInputElement).disabled).toBe(true);
    expect(container.textContent).not.toMatch(/alice@example/);
  });
});

describe('the two-factor row', () => {
  async function toScan() {
    route('POST /api/account/mfa/init', () => json({ secret: SECRET, uri: `otpauth://totp/QUORIN:alice?secret=${SECRET}&issuer=QUORIN` }));
    render(<AccountPage />);
    fireEvent.click(await screen.findByRole('button', { name: 'Включить' }));
    type('Текущий пароль', 'пароль-алисы', 1);
    fireEvent.click(screen.getByRole('button', { name: 'Продолжить' }));
    await screen.findByRole('img', { name: 'QR-код для приложения-аутентификатора' });
  }

  it('a bad code on enable is definite: its text shows and another code may follow', async () => {
    await toScan();
    expect(screen.getByText('JBSW Y3DP EHPK 3PXP JBSW Y3DP EHPK 3PXP')).toBeTruthy();
    route('POST /api/account/mfa/enable', () => json({ error: 'bad code' }, 403));
    fireEvent.paste(screen.getByLabelText('Код из приложения-аутентификатора'), { clipboardData: { getData: () => '111111' } });
    expect(await screen.findByText('Код не подошёл. Проверьте, что берёте свежий — они меняются каждые 30 секунд.')).toBeTruthy();
    expect(useAccountSecurity.getState().mutation).toBeNull();
    const codes = Array.from({ length: 10 }, (_, at) => formatRecoveryCode(String(200000000000 + at)));
    route('POST /api/account/mfa/enable', () => json({ ok: true, codes }));
    route('GET /api/account', () => json(accountRecord({ mfaEnabled: true, recoveryCodesLeft: 10 })));
    fireEvent.change(screen.getByLabelText('Код из приложения-аутентификатора'), { target: { value: '222222' } });
    expect(await screen.findByText(codes[9])).toBeTruthy();
    expect(sentTo('POST /api/account/mfa/enable').map((entry) => entry.body)).toEqual([{ code: '111111' }, { code: '222222' }]);
    fireEvent.click(screen.getByLabelText('Коды сохранены в надёжном месте'));
    fireEvent.click(screen.getByRole('button', { name: 'Готово' }));
    await screen.findByText('10 из 10');
    expect(screen.queryByText(codes[9])).toBeNull();
  });

  it('Enter in the password step submits, but not while an input method composes', async () => {
    route('POST /api/account/mfa/init', () => json({ error: 'bad password' }, 403));
    render(<AccountPage />);
    fireEvent.click(await screen.findByRole('button', { name: 'Включить' }));
    type('Текущий пароль', 'пароль-алисы', 1);
    fireEvent.keyDown(screen.getAllByLabelText('Текущий пароль')[1], { key: 'Enter', isComposing: true });
    expect(sentTo('POST /api/account/mfa/init')).toHaveLength(0);
    fireEvent.keyDown(screen.getAllByLabelText('Текущий пароль')[1], { key: 'Enter' });
    expect(await screen.findByText('Неверный пароль.')).toBeTruthy();
    expect(sentTo('POST /api/account/mfa/init')[0].body).toEqual({ password: 'пароль-алисы' });
  });

  it('nine recovery codes leave the outcome unknown and hold every two-factor control', async () => {
    await toScan();
    route('POST /api/account/mfa/enable', () => json({ ok: true, codes: Array.from({ length: 9 }, (_, at) => formatRecoveryCode(String(300000000000 + at))) }));
    fireEvent.paste(screen.getByLabelText('Код из приложения-аутентификатора'), { clipboardData: { getData: () => '333333' } });
    expect(await screen.findByText(UNKNOWN_2FA)).toBeTruthy();
    expect(useAccountSecurity.getState().mutation).toMatchObject({ kind: 'enable', state: 'unknown' });
    expect(screen.getByText('Состояние не подтверждено')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Включить' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Проверить состояние' }));
    expect(await screen.findByText('Сведения об аккаунте обновлены.')).toBeTruthy();
    expect(screen.getByText(UNKNOWN_2FA)).toBeTruthy();
  });
});

describe('deletion', () => {
  it('an owned server is deleted only after its name is typed, and the account waits for it', async () => {
    const guild = { id: 'g1', name: 'Курилка', members: 3, candidates: [{ steamId64: '76561198000000002', name: 'Борис' }] };
    route('GET /api/account/deletion', () => json({ days: 14, ownedGuilds: [guild] }));
    route('DELETE /api/guilds/g1', () => json({ ok: true }));
    render(<AccountPage />);
    fireEvent.click(await screen.findByRole('button', { name: 'Удалить аккаунт' }));
    await screen.findByText('3 участника');
    type('Пароль', 'пароль-алисы');
    type('Наберите УДАЛИТЬ, чтобы подтвердить', 'удалить ');
    const submit = screen.getAllByRole('button', { name: 'Удалить аккаунт' }).at(-1) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);

    const { ConfirmHost } = await import('../../../../kit/confirm');
    render(<ConfirmHost />);
    fireEvent.click(screen.getByRole('button', { name: 'Удалить сервер' }));
    fireEvent.change(await screen.findByPlaceholderText('название сервера'), { target: { value: 'Курил' } });
    fireEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    await act(() => Promise.resolve());
    expect(sentTo('DELETE /api/guilds/g1')).toHaveLength(0);

    route('GET /api/account/deletion', () => json({ days: 14, ownedGuilds: [] }));
    fireEvent.click(screen.getByRole('button', { name: 'Удалить сервер' }));
    fireEvent.change(await screen.findByPlaceholderText('название сервера'), { target: { value: 'Курилка' } });
    fireEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    await vi.waitFor(() => expect(toastTexts()).toContain('Сервер «Курилка» удалён.'));
    await vi.waitFor(() => expect((screen.getAllByRole('button', { name: 'Удалить аккаунт' }).at(-1) as HTMLButtonElement).disabled).toBe(false));
    expect(service.sent.some((entry) => entry.key === 'POST /api/account/deletion')).toBe(false);
  });
});
