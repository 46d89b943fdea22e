// One bot application as the desk sees it: facts, the decision block, its installations,
// commands, actions, deliveries and kept decisions. One decision runs at a time; one whose result
// is not confirmed blocks the block until the card is read again. Every decision and every
// refresh reads the sections afresh.
import { useEffect, useRef, useState } from 'react';
import { ConfirmDialog, promptDialog } from '../../../kit/confirm';
import { склонение } from '../../../shared/text';
import { BotPortalError, botErrorText, botPortalData } from '../../chat';
import { FigureList } from '../FigureList';
import { Activity } from './Activity';
import { BotReadStates } from './BotReadStates';
import { Deliveries } from './Deliveries';
import { Installations } from './Installations';
import { CATALOG_LABEL, DECISION_LABEL, OPTION_TYPE_LABEL, STATUS_LABEL, botDate, catalogFact } from './botWords';
import { botCardSchema, catalogResultSchema, moderationResultSchema, type AdminBot, type BotCard } from './botsWire';
import { useBotRead } from './useBotRead';

const UNCONFIRMED = 'Результат не подтверждён. Обновите карточку перед следующим действием.';
export const appPath = (id: string): string => `/api/admin/bots/${encodeURIComponent(id)}`;

type Decision =
  | { kind: 'moderation'; action: 'ban' | 'restore' | 'delete' }
  | { kind: 'catalog'; body: { blocked: boolean } | { official: boolean }; done: string };

async function confirmDecision(bot: AdminBot, decision: Decision): Promise<{ confirmation?: string } | null> {
  const ask = (title: string, message: string, confirmLabel: string, danger = false) => ConfirmDialog({ title, message: `${bot.name}. ${message}`, confirmLabel, danger }).then((yes) => (yes ? {} : null));
  if (decision.kind === 'moderation') {
    if (decision.action === 'ban') return ask('Заблокировать бота', 'Заблокировать бота на всей площадке и отозвать его токен и установки?', 'Заблокировать', true);
    if (decision.action === 'restore') return ask('Снять блокировку', 'Снять блокировку? Старые токены и установки останутся отозванными.', 'Снять блокировку');
    const typed = await promptDialog({
      title: 'Удалить бота',
      message: 'Удалить бота навсегда? Запись о модерации и сохранённые сообщения останутся для разбора.',
      confirmLabel: 'Удалить навсегда',
      danger: true,
      input: { placeholder: bot.id, maxLength: 36, hint: `Введите ID приложения: ${bot.id}` },
    });
    if (typed === null) return null;
    if (typed.trim() !== bot.id) throw new BotPortalError('mismatch', 'ID не совпал. Удаление отменено.');
    return { confirmation: bot.id };
  }
  const body = decision.body;
  if ('blocked' in body) {
    return body.blocked
      ? ask('Скрыть из каталога', 'Бот пропадёт из каталога «Добавить бота», и разработчик не сможет вернуть его туда сам. Уже установленные копии продолжат работать.', 'Скрыть', true)
      : ask('Вернуть в каталог', 'Запрет снимется; в каталоге бот появится, когда разработчик снова включит показ.', 'Вернуть');
  }
  return body.official
    ? ask('Отметить «Официальным»', 'Отметка появится в каталоге, в окне добавления и в «Интеграциях» серверов, а сам бот — в «Рекомендуемых» над каталогом, пока он там показан. Разработчик снять отметку не может.', 'Отметить')
    : ask('Снять отметку «Официальный»', 'Отметка пропадёт везде, и бот уйдёт из «Рекомендуемых». В общем каталоге он останется, если показан.', 'Снять', true);
}

function Commands({ card }: { card: BotCard }) {
  return (
    <section aria-label="Команды">
      <h4>Команды</h4>
      <p className="admin-muted">Текущий набор команд: версия {card.application.commandRevision}.</p>
      {card.commands.length === 0 ? <p className="admin-muted">Зарегистрированных команд нет.</p> : null}
      <ul className="admin-plain">
        {card.commands.map(({ name, definition }) => (
          <li key={name}>
            <strong>/{name}</strong> — {definition.description}
            {definition.options.map((option) => (
              <div key={option.name} className="admin-muted">
                {option.name} ({option.required ? 'обязательное' : 'необязательное'}) · {OPTION_TYPE_LABEL[option.type]}: {option.description}
              </div>
            ))}
          </li>
        ))}
      </ul>
    </section>
  );
}

function DecisionList({ entries }: { entries: { id: string; label: string; reason: string; createdAt: string; actorId: string }[] }) {
  return (
    <ul className="admin-plain">
      {entries.map((entry) => (
        <li key={entry.id}>
          <strong>{entry.label}</strong> — {entry.reason}
          <div className="admin-muted">
            {botDate(entry.createdAt)} · оператор {entry.actorId}
          </div>
        </li>
      ))}
    </ul>
  );
}

function Decisions({ card }: { card: BotCard }) {
  const bot = card.application.kind === 'bot';
  return (
    <>
      <section aria-label="Решения модерации">
        <h4>Решения модерации</h4>
        <p className="admin-muted">
          Отдельно сохранены последние {card.moderationRetention} {склонение(card.moderationRetention, ['решение', 'решения', 'решений'])}; действия самого бота их не вытесняют.
        </p>
        {card.decisions.length === 0 ? <p className="admin-muted">Решений пока нет.</p> : null}
        <DecisionList entries={card.decisions.map((entry) => ({ ...entry, label: DECISION_LABEL[entry.action] }))} />
      </section>
      {bot ? (
        <section aria-label="Решения о каталоге">
          <h4>Решения о каталоге</h4>
          <p className="admin-muted">Хранится не больше {card.moderationRetention} последних решений: старшие вытесняются новыми.</p>
          {card.catalogDecisions.length === 0 ? <p className="admin-muted">Решений о каталоге пока нет.</p> : null}
          <DecisionList entries={card.catalogDecisions.map((entry) => ({ ...entry, label: CATALOG_LABEL[entry.action] }))} />
        </section>
      ) : null}
    </>
  );
}

function DecisionBlock({ bot, loading, unconfirmed, running, setRunning, onDone }: { bot: AdminBot; loading: boolean; unconfirmed: boolean; running: boolean; setRunning: (running: boolean) => void; onDone: (unconfirmed: boolean) => void }) {
  const [reason, setReason] = useState('');
  const [line, setLine] = useState<{ text: string; bad: boolean } | null>(null);
  const guard = useRef<AbortController | null>(null);
  // Leaving the card abandons the decision on its way.
  useEffect(() => () => guard.current?.abort(), []);
  const blocked = running || unconfirmed || loading;
  const webhook = bot.kind === 'webhook';

  const decide = async (decision: Decision) => {
    if (guard.current || reason.trim() === '') return;
    const abort = new AbortController();
    guard.current = abort;
    setRunning(true);
    setLine(null);
    try {
      const confirmed = await confirmDecision(bot, decision);
      if (confirmed === null) return;
      if (decision.kind === 'moderation') {
        const result = await botPortalData(moderationResultSchema, `${appPath(bot.id)}/moderation`, 'POST', { action: decision.action, expectedRevision: bot.revision, reason: reason.trim(), ...confirmed }, abort.signal);
        setLine({ text: `Решение «${DECISION_LABEL[decision.action]}» сохранено. Токен отключён; отозвано установок: ${result.revokedInstallations}.`, bad: false });
      } else {
        await botPortalData(catalogResultSchema, `${appPath(bot.id)}/catalog`, 'POST', { ...decision.body, reason: reason.trim() }, abort.signal);
        setLine({ text: decision.done, bad: false });
      }
      setReason('');
      onDone(false);
    } catch (error) {
      if (abort.signal.aborted) return;
      const known = error instanceof BotPortalError;
      setLine({ text: known ? error.text : botErrorText('bot_invalid_response'), bad: true });
      if (!known || error.uncertain) onDone(true);
    } finally {
      guard.current = null;
      setRunning(false);
    }
  };

  const button = (label: string, decision: Decision, danger = false) => (
    <button type="button" className={`admin-button${danger ? ' danger' : ''}`} disabled={blocked || reason.trim() === ''} onClick={() => void decide(decision)}>
      {label}
    </button>
  );
  return (
    <section aria-label="Решение по боту" className="admin-panel">
      <h4>Решение по боту</h4>
      <label className="admin-field">
        Причина
        <textarea className="admin-reason" rows={3} maxLength={500} value={reason} disabled={blocked} onChange={(event) => setReason(event.target.value)} />
      </label>
      <div className="admin-actions">
        {bot.status === 'active' ? button('Заблокировать везде', { kind: 'moderation', action: 'ban' }, true) : button('Снять блокировку', { kind: 'moderation', action: 'restore' })}
        {!webhook ? (
          <>
            {bot.catalogBlockedAt ? button('Вернуть в каталог', { kind: 'catalog', body: { blocked: false }, done: 'Запрет на каталог снят.' }) : button('Скрыть из каталога', { kind: 'catalog', body: { blocked: true }, done: 'Бот скрыт из каталога.' })}
            {bot.official ? button('Снять отметку «Официальный»', { kind: 'catalog', body: { official: false }, done: 'Отметка «Официальный» снята.' }) : button('Отметить «Официальным»', { kind: 'catalog', body: { official: true }, done: 'Бот отмечен «Официальным».' })}
          </>
        ) : null}
        {button('Удалить бота', { kind: 'moderation', action: 'delete' }, true)}
      </div>
      {line ? <p className={line.bad ? 'admin-error' : 'admin-muted'} role="status">{line.text}</p> : null}
      {unconfirmed ? <p className="admin-error" role="alert">{UNCONFIRMED}</p> : null}
    </section>
  );
}

export function BotCardView({ id }: { id: string }) {
  const read = useBotRead(appPath(id), botCardSchema);
  // Set by a decision whose result is unknown; only reading the card again settles it.
  const [unconfirmed, setUnconfirmed] = useState(false);
  const [sections, setSections] = useState(0);
  // A decision on its way holds the refresh too, so that the card is not read half-way through it.
  const [running, setRunning] = useState(false);
  const reread = () => {
    read.refresh();
    setSections((n) => n + 1);
  };
  const refresh = () => {
    setUnconfirmed(false);
    reread();
  };
  return (
    <div className="admin-card-view">
      <div className="admin-actions">
        <button type="button" className="admin-button" disabled={read.busy || running} onClick={refresh}>
          Обновить карточку и журнал
        </button>
      </div>
      <BotReadStates read={read}>
        {(card) => {
          const bot = card.application;
          const isBot = bot.kind === 'bot';
          return (
            <>
              <header>
                <h3 className="admin-heading">{bot.name}</h3>
                <p className="admin-muted">
                  {isBot ? 'Бот приложения' : 'Входящий вебхук одного канала'} · {STATUS_LABEL[bot.status]}
                </p>
                <p className="admin-muted">
                  Записано отказов фильтра: {bot.policyRefusalCount}. Подробности последних {card.policyRefusalRetention} доступны в действиях.
                </p>
                <p className="admin-quote">{bot.description || 'Разработчик не добавил описание.'}</p>
              </header>
              <FigureList
                className="admin-facts"
                rows={[
                  ['Приложение', bot.id],
                  ['Разработчик', `${bot.ownerName ?? 'Нет имени'} · ${bot.ownerId}`],
                  ['Служебная запись', bot.serviceId],
                  ['Создан', botDate(bot.createdAt)],
                  ['Токен', `${bot.tokenActive ? 'Действует' : 'Отключён'} · версия ${bot.tokenVersion}`],
                  ...(isBot ? ([['Каталог', catalogFact(bot)]] as const) : []),
                  ['Последнее решение', `${bot.reason ?? 'Нет решений'}${bot.moderatedAt ? ` · ${botDate(bot.moderatedAt)}` : ''}`],
                ]}
              />
              <p className="admin-muted">Поведение оценивается по сообщениям и действиям. Код, внутренние инструкции и действия бота за пределами площадки здесь не видны.</p>
              {bot.status !== 'deleted' ? (
                <DecisionBlock bot={bot} loading={read.busy} unconfirmed={unconfirmed} running={running} setRunning={setRunning} onDone={(unknown) => (unknown ? setUnconfirmed(true) : reread())} />
              ) : null}
              <div key={sections} className="admin-bot-sections">
                <Installations appPath={appPath(id)} botName={bot.name} />
                <Commands card={card} />
                <Activity appPath={appPath(id)} retention={card.activityRetention} />
                <Deliveries appPath={appPath(id)} />
                <Decisions card={card} />
              </div>
            </>
          );
        }}
      </BotReadStates>
    </div>
  );
}
