// The operator confirms their second factor: the authenticator code buys a staff grant, which the
// service client then attaches to console requests. Nothing that failed before is sent again.
import { useState, type FormEvent } from 'react';
import { запрос } from '../../services/api/apiClient';
import { holdAdminGrant, type AdminGrantReason } from '../../services/api/adminGrant';
import { resolveApiUrl } from '../../services/api/serviceOrigins';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import { grantSchema } from './consoleWire';
import { ErrorLine } from './ListStates';

const LEADS: Record<AdminGrantReason, string> = {
  'admin-mfa-required': 'Консоль открывается по второму фактору. Введите код из приложения-аутентификатора.',
  'admin-mfa-expired': 'Подтверждение истекло. Введите новый код из приложения-аутентификатора.',
  'admin-reauth-required': 'Подтвердите вход в консоль заново — сеанс оператора истёк.',
  'admin-mfa-enrollment-required': 'Для консоли нужен второй фактор — включите его в настройках аккаунта.',
};

const CODE = /^\d{6}$/;

export function GrantStep({ reason, onGranted }: { reason: AdminGrantReason; onGranted: () => void }) {
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const enrol = reason === 'admin-mfa-enrollment-required';

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || !CODE.test(code.trim())) return;
    setBusy(true);
    setError(null);
    const owner = captureSessionOwner();
    const base = resolveApiUrl('/');
    const outcome = await запрос('/api/admin/access', { method: 'POST', body: JSON.stringify({ code: code.trim() }) }, { retry: false });
    const body = outcome.ok ? await outcome.json() : null;
    if (!owner() || resolveApiUrl('/') !== base) return;
    setBusy(false);
    setCode('');
    if (!outcome.ok) {
      const wrong = outcome.status === 403 && outcome.отказ?.error === 'bad code';
      return setError(wrong ? 'Код не подошёл. Введите код, который приложение показывает сейчас.' : (текстКодаОтказа(outcome.отказ) ?? текстНеЗагрузилось(outcome)));
    }
    const grant = grantSchema.safeParse(body);
    if (!grant.success) return setError('Сервер прислал неполные или неверные данные. Повторите загрузку.');
    holdAdminGrant(grant.data.grant, base, grant.data.expiresAt);
    onGranted();
  };

  return (
    <section className="admin-grant" aria-labelledby="admin-grant-title">
      <h2 id="admin-grant-title">Подтвердите вход в консоль</h2>
      <p>{LEADS[reason]}</p>
      {enrol ? null : (
        <form onSubmit={(event) => void submit(event)}>
          <label className="admin-field">
            <span>Код из приложения</span>
            <input
              value={code}
              inputMode="numeric"
              autoComplete="one-time-code"
              maxLength={6}
              placeholder="000000"
              autoFocus
              onChange={(event) => setCode(event.target.value.replace(/\D/g, ''))}
            />
          </label>
          <button type="submit" className="admin-button primary" disabled={busy || !CODE.test(code)}>
            {busy ? 'Проверяем…' : 'Подтвердить'}
          </button>
        </form>
      )}
      <ErrorLine text={error} />
    </section>
  );
}
