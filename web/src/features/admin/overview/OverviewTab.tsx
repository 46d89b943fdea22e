// "Обзор": the service's counts, the machine's state every 15 seconds while the page is visible,
// the anti-bot situation with the siege switch, and the newest accounts.
import { useState } from 'react';
import { PanelGuard } from '../../../kit/PanelGuard';
import { запрос } from '../../../services/api/apiClient';
import { объяснитьОтказ } from '../../../store';
import { metricsSchema, type Metrics, type Overview } from '../consoleWire';
import { FigureList } from '../FigureList';
import { PersonRow } from '../PersonRow';
import { FailureNote, StaleBanner } from '../ListStates';
import { useConsoleRead, type ConsoleRead } from '../useConsoleRead';
import { usePolling } from '../usePolling';
import { antibotState, sizeText, uptimeText, usedMemory } from './overviewFigures';

const METRICS_MS = 15_000;
const when = (iso: string) => new Date(iso).toLocaleString('ru-RU', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });

function Card({ label, value, hint }: { label: string; value: string | number; hint?: string }) {
  return (
    <div className="admin-card">
      <span className="admin-card-label">{label}</span>
      <strong className="admin-card-value">{value}</strong>
      {hint ? <span className="admin-muted">{hint}</span> : null}
    </div>
  );
}

function Figures({ title, rows, mark }: { title: string; rows: [string, string | number][]; mark?: string }) {
  return (
    <section className="admin-panel" aria-label={title}>
      <h3>
        {title}
        {mark ? <span className="admin-tag">{mark}</span> : null}
      </h3>
      <FigureList rows={rows} />
    </section>
  );
}

function Counts({ overview }: { overview: Overview }) {
  const growth = overview.growth;
  return (
    <div className="admin-cards">
      <Card label="Пользователи" value={overview.users} hint={growth ? `+${growth.usersDay} за сутки · +${growth.usersWeek} за неделю` : undefined} />
      <Card label="Онлайн" value={overview.online.length} />
      <Card label="Серверы" value={overview.guilds} hint={growth ? `+${growth.guildsWeek} за неделю` : undefined} />
      <Card label="Каналы" value={overview.channels} />
      <Card label="Сообщения" value={overview.messages} hint={growth ? `+${growth.messagesDay} за сутки · +${growth.messagesWeek} за неделю` : undefined} />
      <Card label="Забанено" value={overview.bannedUsers} />
      <Card label="Хранилище" value={sizeText(overview.storageBytes)} />
      {(overview.pendingDeletion ?? 0) > 0 ? <Card label="На удалении" value={overview.pendingDeletion ?? 0} hint="аккаунты, которые сотрутся сами" /> : null}
    </div>
  );
}

function Siege({ on, onChanged }: { on: boolean; onChanged: () => void }) {
  const [sending, setSending] = useState(false);
  const toggle = async () => {
    setSending(true);
    const outcome = await запрос('/api/admin/siege', { method: 'POST', body: JSON.stringify({ on: !on }) }, { retry: false });
    setSending(false);
    if (!outcome.ok) return объяснитьОтказ('Осада не переключилась', outcome);
    onChanged();
  };
  return (
    <div className="admin-siege">
      <button type="button" className={`admin-button${on ? ' danger' : ''}`} disabled={sending} onClick={() => void toggle()}>
        {on ? 'Снять осаду' : 'Объявить осаду'}
      </button>
      <p className="admin-muted">
        {on
          ? 'Задача капчи вчетверо тяжелее обычной. Регистрация работает, вошедших это не касается.'
          : 'Поднимает цену регистрации вчетверо для всех сразу. Живой человек подождёт лишнюю секунду, ферме та же секунда стоит часов.'}
      </p>
    </div>
  );
}

function Machine({ metrics, reload }: { metrics: Metrics; reload: () => void }) {
  const { realtime, process, host, activity, antibot } = metrics;
  const captcha = antibot.капча;
  return (
    <div className="admin-panels">
      <Figures
        title="Сейчас"
        mark="Работает"
        rows={[
          ['Подключения', realtime.sockets],
          ['Онлайн', realtime.onlineUsers],
          ['В приложении', realtime.clients.app],
          ['На сайте', realtime.clients.web],
          ['И там, и там', realtime.clients.both],
          ['Голосовые комнаты', realtime.voiceRooms],
          ['Участники в голосе', realtime.voiceParticipants],
        ]}
      />
      <Figures
        title="API-сервер"
        mark={`аптайм ${uptimeText(process.uptimeSeconds)}`}
        rows={[
          ['CPU процесса', `${process.cpuPercent.toFixed(1)}%`],
          ['RAM процесса', sizeText(process.rssBytes)],
          ['RAM сервера', `${sizeText(usedMemory(host))} / ${sizeText(host.totalMemoryBytes)}`],
          ['Load average', host.load1.toFixed(2)],
        ]}
      />
      <Figures
        title="За последние 24 часа"
        rows={[
          ['Регистрации', activity.newUsers24h],
          ['Новые серверы', activity.newGuilds24h],
          ['Сообщения', activity.messages24h],
          ['Жалобы', activity.reports24h],
          ['Обращения', activity.support24h],
          ['Отказы у людей', activity.clientIssues24h ?? 0],
        ]}
      />
      <PanelGuard название="Защита от ботов" тесно ждём={null}>
        <div className="admin-panel-stack">
        <Figures
          title="Защита от ботов"
          mark={antibotState(antibot)}
          rows={[
            ['Регистраций за час', activity.newUsers1h],
            ['Аккаунтов в лимите за час', antibot.throttledUsers1h],
            ['Под штрафом сейчас', antibot.подШтрафом],
            ['Отбито бюджетом, с запуска', antibot.budgetsBlocked],
            ['Отбито как рассылка', antibot.рассылок],
            ['Понижено счётом из наблюдаемых', `${antibot.понижено}/${antibot.подНаблюдением}`],
            ['Капча: решено из выданных', captcha ? `${captcha.решено}/${captcha.выдано}` : '— сервер не прислал'],
            ['Сложность задачи, бит', captcha ? captcha.сложностьСейчас : '—'],
          ]}
        />
        <Siege on={captcha?.осада === true} onChanged={reload} />
        </div>
      </PanelGuard>
    </div>
  );
}

export function OverviewTab({ overview }: { overview: ConsoleRead<Overview> }) {
  const metrics = useConsoleRead('/api/admin/metrics', metricsSchema, undefined, true);
  usePolling(metrics.reload, METRICS_MS);
  return (
    <div className="admin-tab">
      {overview.data ? (
        <Counts overview={overview.data} />
      ) : overview.error ? (
        <FailureNote text="Числа не загрузились." reason={overview.error} onRetry={overview.reload} retryLabel="Попробовать снова" />
      ) : (
        <p className="admin-muted" role="status">
          Загружаем метрики…
        </p>
      )}
      {metrics.data ? (
        <>
          {metrics.error ? <StaleBanner text={`Числа машины ниже могли устареть — обновить не вышло. ${metrics.error} Следующая попытка — сама, через 15 с.`} onRetry={metrics.reload} /> : null}
          <Machine metrics={metrics.data} reload={metrics.reload} />
        </>
      ) : metrics.error ? (
        <FailureNote text="Состояние машины не загрузилось — это не «сервер стоит»." reason={metrics.error} onRetry={metrics.reload} />
      ) : null}
      {overview.data && overview.data.recentUsers.length > 0 ? (
        <section className="admin-panel" aria-label="Недавние пользователи">
          <h3>Недавние пользователи</h3>
          <ul className="admin-rows">
            {overview.data.recentUsers.map((person) => (
              <PersonRow key={person.steamId64} id={person.steamId64} name={person.name} avatar={person.avatar} line={person.steamId64} aside={<span className="admin-muted">{when(person.createdAt)}</span>} />
            ))}
          </ul>
        </section>
      ) : null}
    </div>
  );
}
