// The account page of the settings window: who the user signs in as and how the account is kept safe.
import { useSession } from '../../../../services/session/useSession';
import { useAccountRecord } from './accountData';
import { AccountRow } from './AccountRow';
import { DeletionCard } from './DeletionCard';
import { EmailRow } from './EmailRow';
import { PasswordRow } from './PasswordRow';
import { useSessionBound } from './sessionBound';
import { SessionsRow, StandingBlock } from './SummaryRows';
import { TwoFactorRow } from './TwoFactorRow';
import { UsernameRow } from './UsernameRow';
import './accountPages.css';

const SESSION_CHANGED = 'Сессия изменилась. Откройте настройки заново для текущего аккаунта.';
const LOCAL_ONLY = 'вы вошли по почте, а не через Steam';

function LocalAccount({ actor, owner }: { actor: string; owner: () => boolean }) {
  const view = useAccountRecord(owner, actor);
  const { record } = view;
  if (!record) {
    return (
      <div className="acc-page">
        {view.failed ? (
          <div className="acc-unknown" role="alert">
            <p>Не удалось загрузить данные аккаунта.</p>
            <button type="button" className="acc-button" onClick={() => void view.reread()}>
              Повторить
            </button>
          </div>
        ) : (
          <p role="status">Загружаем данные аккаунта…</p>
        )}
      </div>
    );
  }
  return (
    <div className="acc-page">
      {view.failed ? (
        <div className="acc-unknown" role="alert">
          <p>Не удалось обновить данные аккаунта — показано последнее известное.</p>
          <button type="button" className="acc-button" onClick={() => void view.reread()}>
            Повторить
          </button>
        </div>
      ) : null}
      <section className="set-section acc-section" data-поиск-когда={LOCAL_ONLY}>
        <h3 className="set-h">Информация об учётной записи</h3>
        <div className="acc-card">
          <UsernameRow view={view} policy={view.policy} actor={actor} owner={owner} mfaEnabled={record.mfaEnabled} emailVerified={record.emailVerified} />
          <EmailRow view={view} owner={owner} />
        </div>
      </section>
      <section className="set-section acc-section" data-поиск-когда={LOCAL_ONLY}>
        <h3 className="set-h">Пароль и безопасность</h3>
        <div className="acc-card">
          <PasswordRow changedAt={record.passwordChangedAt ?? null} owner={owner} />
          <TwoFactorRow record={record} reading={view.loading} reread={view.reread} actor={actor} owner={owner} />
          <SessionsRow owner={owner} />
        </div>
      </section>
      <StandingBlock owner={owner} />
      <DeletionCard local mfaOff={!record.mfaEnabled} owner={owner} />
    </div>
  );
}

function SteamAccount({ owner }: { owner: () => boolean }) {
  return (
    <div className="acc-page">
      <section className="set-section acc-section">
        <h3 className="set-h">Информация об учётной записи</h3>
        <div className="acc-card">
          <AccountRow title="Вход через Steam" description="Паролем, почтой и двухфакторной защитой этого аккаунта управляет Steam." value="Steam" />
        </div>
      </section>
      <section className="set-section acc-section">
        <h3 className="set-h">Пароль и безопасность</h3>
        <div className="acc-card">
          <SessionsRow owner={owner} />
        </div>
      </section>
      <StandingBlock owner={owner} />
      <DeletionCard local={false} mfaOff owner={owner} />
    </div>
  );
}

export default function AccountPage() {
  const user = useSession((state) => state.user);
  const { owner, gone } = useSessionBound();
  if (gone || !user) return <p className="acc-gone">{SESSION_CHANGED}</p>;
  return user.provider === 'steam' ? <SteamAccount owner={owner} /> : <LocalAccount key={user.steamId64} actor={user.steamId64} owner={owner} />;
}
