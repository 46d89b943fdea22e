// The operator's card of one account: head, counts, facts, guilds and the actions this operator
// may take on it. The service checks every action again; the card only offers what it allows.
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { ConfirmDialog } from '../../../kit/confirm';
import { запрос } from '../../../services/api/apiClient';
import { useSession } from '../../../services/session/useSession';
import { confirmByTyping, consoleToast, goneText } from '../consoleActions';
import { userDetailSchema, type UserDetail } from '../consoleWire';
import { FigureList } from '../FigureList';
import { CardMissing, CardStale } from '../ListStates';
import { PersonTags } from '../PersonTags';
import { useConsoleRead } from '../useConsoleRead';
import { clientVersionLabel } from '../versions/versionLabel';
import { userAction } from './userActions';
import { dateTimeText } from './userWords';
import { BadgesStrip } from './BadgesStrip';
import { PersonalCeilings } from './PersonalCeilings';
import { StripIdentity } from './StripIdentity';
import { UserCalls } from './UserCalls';
import { WornLooks } from './WornLooks';

const COUNTS: [keyof UserDetail['counts'], string][] = [
  ['guilds', 'Серверов'],
  ['guildsOwned', 'Свои серверы'],
  ['friends', 'Друзей'],
  ['dms', 'Личных чатов'],
  ['messages30d', 'Сообщений за 30 дней'],
  ['reportsAgainst', 'Жалоб получено'],
  ['reportsFiled', 'Жалоб подано'],
  ['supportTickets', 'Обращений в поддержку'],
];

function facts(user: UserDetail): [string, string][] {
  const local = user.provider === 'local';
  const clients = [user.live.clients.app > 0 ? `приложение ×${user.live.clients.app}` : null, user.live.clients.web > 0 ? `сайт ×${user.live.clients.web}` : null].filter((part) => part !== null);
  return [
    ['Вход', local ? `логин ${user.username ?? '—'}` : 'Steam'],
    ...(local ? ([['Почта', user.email ?? 'не указана'], ['Почта подтверждена', user.emailVerified ? 'да' : 'нет']] as [string, string][]) : []),
    ['Регистрация', dateTimeText(user.createdAt)],
    ['Сессии сбрасывались', user.sessionEpoch > 0 ? `${user.sessionEpoch} раз` : 'нет'],
    ['Сейчас', user.live.online ? `${user.live.sockets} подкл.${user.live.idle ? ', нет на месте' : ''}` : 'офлайн'],
    ['Клиент', user.live.online && clients.length > 0 ? clients.join(', ') : '—'],
    ['В голосе', user.live.voiceChannels.length > 0 ? 'да' : 'нет'],
    ['Был в сети', user.live.online ? 'сейчас' : user.lastSeenAt ? dateTimeText(user.lastSeenAt) : 'не записано'],
    ['Версия приложения', user.appVersion !== null ? clientVersionLabel(user.appVersion) : 'нет данных'],
    ['Версия сайта', user.webVersion !== null ? clientVersionLabel(user.webVersion) : 'нет данных'],
  ];
}

type Run = (action: string, body: Record<string, unknown>, confirm?: () => Promise<boolean>, after?: () => void) => void;

function Actions({ user, busy, run, hold, onStrip }: { user: UserDetail; busy: boolean; run: Run; hold: (work: () => Promise<void>) => void; onStrip: () => void }) {
  const [link, setLink] = useState<string | null>(null);
  const resetLink = async () => {
    const outcome = await запрос(`/api/admin/users/${encodeURIComponent(user.steamId64)}/reset-link`, { method: 'POST' }, { retry: false });
    const body = outcome.ok ? ((await outcome.json()) as { url?: unknown } | null) : null;
    if (typeof body?.url !== 'string') return consoleToast(`reset-${Date.now()}`, 'Админка', 'Ссылку выдать не удалось.', 'сброс пароля');
    const url = new URL(body.url, location.origin).toString();
    setLink(url);
    const copied = await navigator.clipboard?.writeText(url).then(
      () => true,
      () => false,
    );
    if (copied) consoleToast(`reset-${Date.now()}`, 'Админка', 'Ссылка скопирована.', 'сброс пароля');
  };
  return (
    <div className="admin-actions">
      <button type="button" className="admin-button" disabled={busy} onClick={() => run('admin', { admin: !user.isAdmin })}>
        {user.isAdmin ? 'Снять админа' : 'Сделать админом'}
      </button>
      <button type="button" className="admin-button" disabled={busy} onClick={() => run('disconnect', {})}>
        Отключить сессии
      </button>
      {user.provider === 'local' ? (
        <button type="button" className="admin-button" disabled={busy} onClick={() => hold(resetLink)}>
          Ссылка на сброс пароля
        </button>
      ) : null}
      <button
        type="button"
        className="admin-button"
        disabled={busy}
        onClick={() =>
          run('revoke-sessions', {}, () =>
            ConfirmDialog({ title: `Закрыть все сеансы ${user.name}?`, message: 'Все входы на всех устройствах станут недействительны. Человеку придётся войти заново. Помогает, если аккаунт увели.', confirmLabel: 'Закрыть сеансы', danger: true }),
          )
        }
      >
        Закрыть все сеансы
      </button>
      {user.banned ? (
        <button type="button" className="admin-button" disabled={busy} onClick={() => run('ban', { banned: false })}>
          Разбанить
        </button>
      ) : (
        <button
          type="button"
          className="admin-button danger"
          disabled={busy}
          onClick={() => run('ban', { banned: true }, () => ConfirmDialog({ title: `Забанить ${user.name}?`, message: 'Человека отключат, и войти не выйдет, пока вы не снимете бан.', confirmLabel: 'Забанить', danger: true }))}
        >
          Забанить
        </button>
      )}
      <button type="button" className="admin-button" disabled={busy} onClick={onStrip}>
        Снять оформление
      </button>
      {link ? (
        <p className="admin-note">
          <code>{link}</code> Действует 30 минут. Передайте лично — это вход в аккаунт.
        </p>
      ) : null}
    </div>
  );
}

function QuotaReset({ user, busy, run, onReset }: { user: UserDetail; busy: boolean; run: Run; onReset: () => void }) {
  return (
    <button
      type="button"
      className="admin-button"
      disabled={busy}
      onClick={() =>
        run(
          'upload-quota/reset',
          {},
          () => ConfirmDialog({ title: `Сбросить суточную квоту загрузок ${user.name}?`, message: 'Человек снова сможет загружать файлы в пределах своей суточной квоты. Уже загруженные файлы останутся. Действие будет записано в журнал.', confirmLabel: 'Сбросить квоту' }),
          onReset,
        )
      }
    >
      Сбросить квоту загрузок
    </button>
  );
}

function Deletion({ user, busy, run }: { user: UserDetail; busy: boolean; run: Run }) {
  if (user.deletedAt) return <p className="admin-note">Аккаунт стёрт {dateTimeText(user.deletedAt)}. Остались только его сообщения.</p>;
  if (user.deleteAfter) {
    return (
      <p className="admin-note">
        Будет стёрт {dateTimeText(user.deleteAfter)}{' '}
        <button type="button" className="admin-button" disabled={busy} onClick={() => run('deletion', { action: 'cancel' })}>
          Отменить удаление
        </button>
      </p>
    );
  }
  return (
    <div className="admin-actions">
      <button
        type="button"
        className="admin-button danger"
        disabled={busy}
        onClick={() =>
          run('deletion', { action: 'schedule' }, () =>
            ConfirmDialog({ title: `Заказать удаление аккаунта ${user.name}?`, message: 'Аккаунт будет стёрт через 14 дней. Все сеансы закроются сразу. Человек может отменить это, просто войдя снова.', confirmLabel: 'Заказать удаление', danger: true }),
          )
        }
      >
        Заказать удаление
      </button>
      <button
        type="button"
        className="admin-button danger"
        disabled={busy}
        onClick={() =>
          run('deletion', { action: 'purge' }, () =>
            confirmByTyping({
              title: `Стереть ${user.name} НЕМЕДЛЕННО?`,
              message: 'Необратимо и без отсрочки. Профиль, почта, пароль, роли, друзья и обращения исчезнут сейчас же. Сообщения останутся, автором станет «Удалённый пользователь». Обычно нужна не эта кнопка, а «Заказать удаление».',
              confirmLabel: 'Стереть навсегда',
              имя: user.name,
              что: 'имя',
            }),
          )
        }
      >
        Стереть сейчас
      </button>
    </div>
  );
}

export function UserCard({ id, onChanged, onOpenStanding, onClose }: { id: string; onChanged: () => void; onOpenStanding: () => void; onClose: () => void }) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const card = useConsoleRead(`/api/admin/users/${encodeURIComponent(id)}`, userDetailSchema, (outcome) => goneText(outcome, 'человека'));
  const [busy, setBusy] = useState(false);
  const [stripping, setStripping] = useState(false);
  const [limits, setLimits] = useState(false);
  // The quota notice stays until the card closes.
  const [quotaReset, setQuotaReset] = useState(false);
  // One action at a time: every button of the card waits while one runs.
  const hold = (work: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    void work().finally(() => setBusy(false));
  };
  const run: Run = (action, body, confirm, after) =>
    hold(async () => {
      if (confirm && !(await confirm())) return;
      const done = await userAction(id, action, body);
      card.reload();
      if (done) {
        after?.();
        onChanged();
      }
    });

  const user = card.data;
  if (!user) return <CardMissing read={card} />;
  const own = user.steamId64 === me;
  const quota = (
    <div className="admin-actions">
      <QuotaReset user={user} busy={busy} run={run} onReset={() => setQuotaReset(true)} />
      {quotaReset ? <p className="admin-note">Суточная квота загрузок сброшена. Файлы сохранены.</p> : null}
    </div>
  );
  const ceilings = limits ? (
    <PersonalCeilings id={user.steamId64} onClose={() => setLimits(false)} />
  ) : (
    <div className="admin-actions">
      <button type="button" className="admin-button" onClick={() => setLimits(true)}>
        Лимиты
      </button>
    </div>
  );
  const badges = (
    <BadgesStrip
      holder={{ kind: 'user', id: user.steamId64 }}
      badge={user.badge}
      badgeUntil={user.badgeUntil}
      onChanged={() => {
        card.reload();
        onChanged();
      }}
    />
  );
  return (
    <div className="admin-card-view">
      <CardStale read={card} />
      <header className="admin-person">
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={56} presence={user.live.online ? 'online' : undefined} />
        <div>
          <h3>
            {user.name}
            <PersonTags isAdmin={user.isAdmin} banned={user.banned} clients={user.live.clients} />
          </h3>
          <span className="admin-muted">{user.steamId64}</span>
        </div>
      </header>
      <FigureList rows={COUNTS.map(([key, label]) => [label, user.counts[key]] as const)} />
      <FigureList rows={facts(user)} className="admin-facts" />
      <WornLooks id={user.steamId64} />
      <UserCalls id={user.steamId64} />
      <section aria-label="Серверы">
        <h4>
          Серверы{user.counts.guilds > user.guilds.length ? ` — показаны ${user.guilds.length} новейших из ${user.counts.guilds}` : ''}
        </h4>
        <ul className="admin-rows">
          {user.guilds.map((guild) => (
            <li key={guild.id} className="admin-row">
              <strong>{guild.name}</strong>
              {guild.owner ? <span className="admin-tag">владелец</span> : guild.role === 'admin' ? <span className="admin-tag">админ сервера</span> : null}
              <span className="admin-muted">
                с {dateTimeText(guild.joinedAt)} · {guild.id}
              </span>
            </li>
          ))}
        </ul>
      </section>
      <div className="admin-actions">
        <button type="button" className="admin-button" onClick={onOpenStanding}>
          Репутация
        </button>
      </div>
      {user.protected && own ? (
        <>
          <p className="admin-note">Это вы — основатель: бан, админство и сеансы к себе не применяются, а подписку, звание и лимиты выдать себе можно.</p>
          {ceilings}
          {badges}
          {quota}
        </>
      ) : user.protected ? (
        <p className="admin-note">Защищённый администратор — действия недоступны.</p>
      ) : own ? (
        <p className="admin-note">Это ваш аккаунт. Бан, изменение своего админства, закрытие сеансов и выдача себе недоступны оператору. Используйте собственные настройки аккаунта.</p>
      ) : (
        <>
          <Actions user={user} busy={busy} run={run} hold={hold} onStrip={() => setStripping(true)} />
          {stripping ? (
            <StripIdentity
              user={user}
              onClose={() => setStripping(false)}
              onDone={() => {
                card.reload();
                onChanged();
              }}
            />
          ) : null}
          {ceilings}
          {badges}
          {quota}
          <Deletion user={user} busy={busy} run={run} />
        </>
      )}
      <div className="admin-actions">
        <button type="button" className="admin-button" onClick={onClose}>
          Закрыть
        </button>
      </div>
    </div>
  );
}
