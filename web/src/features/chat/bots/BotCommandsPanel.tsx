// "Команды ботов": the channel's bots and their commands, a command's form sent once through the
// journal, and "Мои вызовы", the member's calls here with their states, checked by receipt and
// never sent again. One task at a time; a session change closes the panel.
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import type { z } from 'zod';
import { radioGroupProps, radioProps } from '../../../kit/rovingFocus';
import type { botCommandInput } from '../../../shared/wire/bots';
import { addPendingInteraction, journal, privateReplyTo, type BotPrivateReply } from '../../../store/chat';
import { checkReceipt, type Place } from './botCalls';
import { BotPortalError, botErrorText } from './botPlatform';
import type { CommandBotsPage, CommandsPage, Receipt, ReferenceChannel } from './botRecords';
import { mayShowReply, ShownReply } from './ShownReply';
import { ChannelField, MemberField, type ChannelChoices } from './CommandFields';
import { readCommandBots, readCommands, readReferenceChannels, sendCommand, settleRecentUnknown } from './commandCalls';
import './commandsPanel.css';

type Command = z.infer<typeof botCommandInput>;
type Section = 'commands' | 'history';
const SECTIONS: readonly Section[] = ['commands', 'history'];
const STATE_WORDS: Record<journal.IntentState, string> = { unknown: 'Статус неизвестен', accepted: 'Вызов принят', replied: 'Ответ отправлен', closed: 'Время ответа истекло', refused: 'Вызов отклонён' };
const FINISHED: readonly journal.IntentState[] = ['replied', 'closed', 'refused'];

export interface BotCommandsPanelProps {
  accountId: string;
  guildId: string;
  channelId: string;
  channelName: string;
  onClose: () => void;
}

const failureText = (failure: unknown) => (failure instanceof BotPortalError ? failure.message : botErrorText('bot_interaction_unknown'));

/** What a call's receipt shows: its private reply when it may be shown, else a line about it. */
export function resultOf(receipt: Receipt, place: { channelId: string; accountId: string }): { reply: BotPrivateReply } | { text: string } {
  if (!receipt.replied) return { text: receipt.expiresIn > 0 ? 'Вызов принят. Ответа пока нет. Статус можно проверить позже.' : botErrorText('bot_interaction_expired') };
  const reply = privateReplyTo(place.channelId, place.accountId, receipt.id);
  return mayShowReply(reply) ? { reply } : { text: 'Личный ответ сейчас недоступен. Бот мог ответить в общий чат, либо срок личного ответа истёк.' };
}

const PICKED: ReadonlySet<string> = new Set(['boolean', 'channel', 'user']);

interface FormProps {
  command: Command;
  guildId: string;
  busy: boolean;
  ready: boolean;
  loadChannels: () => Promise<ReferenceChannel[]>;
  onSend: (values: Record<string, string>) => void;
  onBack: () => void;
}

function CommandForm({ command, guildId, busy, ready, loadChannels, onSend, onBack }: FormProps) {
  const [values, setValues] = useState<Record<string, string>>({});
  const [missing, setMissing] = useState<string | null>(null);
  const hasChannel = command.options.some((option) => option.type === 'channel');
  const [choices, setChoices] = useState<ChannelChoices>({ state: 'loading' });
  const [channelsAsked, setChannelsAsked] = useState(0);
  useEffect(() => {
    if (!hasChannel) return;
    let current = true;
    loadChannels()
      .then((channels) => current && setChoices({ state: 'ready', channels }))
      .catch((failure: unknown) => current && setChoices({ state: 'failed', text: failureText(failure) }));
    return () => {
      current = false;
    };
    // The channels are read when the form opens and on "Обновить каналы".
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [hasChannel, channelsAsked]);
  const set = (name: string, value: string) => setValues((current) => ({ ...current, [name]: value }));
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const empty = command.options.find((option) => option.required && PICKED.has(option.type) && !values[option.name]);
    if (empty) return setMissing(empty.name);
    setMissing(null);
    onSend(values);
  };
  return (
    <form className="bcp-form" onSubmit={submit} noValidate>
      <p className="bcp-title">/{command.name}</p>
      <p className="bcp-hint">{command.description}</p>
      {command.options.map((option) => {
        const label = `${option.description}${option.required ? '' : ' · необязательно'}`;
        const field = { label, value: values[option.name] ?? '', invalid: missing === option.name, disabled: busy, onChange: (value: string) => set(option.name, value) };
        return (
          <div key={option.name} className="bcp-option">
            {option.type === 'user' ? (
              <MemberField guildId={guildId} {...field} />
            ) : option.type === 'channel' ? (
              <ChannelField
                {...field}
                required={option.required}
                choices={choices}
                onReload={() => {
                  setChoices({ state: 'loading' });
                  setChannelsAsked((count) => count + 1);
                }}
              />
            ) : (
              <label className="bcp-field">
                <span>{label}</span>
                {option.type === 'boolean' ? (
                  <select value={field.value} aria-invalid={field.invalid || undefined} onChange={(event) => field.onChange(event.target.value)}>
                    {option.required ? (
                      <option value="" disabled>
                        Выберите значение
                      </option>
                    ) : (
                      <option value="">Не указывать</option>
                    )}
                    <option value="yes">Да</option>
                    <option value="no">Нет</option>
                  </select>
                ) : (
                  <input type={option.type === 'integer' ? 'number' : 'text'} step={option.type === 'integer' ? 1 : undefined} maxLength={1000} value={field.value} onChange={(event) => field.onChange(event.target.value)} />
                )}
              </label>
            )}
            {field.invalid ? (
              <small role="alert" className="bcp-error">
                Выберите значение.
              </small>
            ) : null}
          </div>
        );
      })}
      {hasChannel ? <p className="bcp-hint">Показаны доступные вам каналы из области бота. Каждое действие дополнительно проверяется по текущим правам.</p> : null}
      {command.options.length > 0 ? <p className="bcp-hint">Данные формы будут переданы выбранному боту.</p> : null}
      <div className="bcp-actions">
        <button type="submit" className="bcp-button primary" disabled={busy || !ready}>
          Отправить команду
        </button>
        <button type="button" className="bcp-button" disabled={busy} onClick={onBack}>
          Назад к командам
        </button>
      </div>
    </form>
  );
}

export default function BotCommandsPanel({ accountId, guildId, channelId, channelName, onClose }: BotCommandsPanelProps) {
  const place: Place = { accountId, guildId, channelId };
  const placeRef = useRef(place);
  const [section, setSection] = useState<Section>('commands');
  const [bots, setBots] = useState<CommandBotsPage | null>(null);
  const [bot, setBot] = useState<CommandBotsPage['items'][number] | null>(null);
  const [page, setPage] = useState<CommandsPage | null>(null);
  const [command, setCommand] = useState<CommandsPage['items'][number] | null>(null);
  const [records, setRecords] = useState<journal.BotIntent[] | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [reply, setReply] = useState<BotPrivateReply | null>(null);
  const hideReply = useCallback((said: string | null) => {
    setReply(null);
    if (said) setStatus(said);
  }, []);
  const running = useRef(false);
  const [shown, setShown] = useState(0);
  const open = useRef(true);

  const task = useCallback(async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      if (open.current) setError(failureText(failure));
    } finally {
      running.current = false;
      if (open.current) setBusy(false);
    }
  }, []);
  const readJournal = useCallback(async () => {
    try {
      const list = await journal.listIntents(placeRef.current.accountId);
      if (open.current) setRecords(list);
    } catch (failure) {
      if (open.current) setRecords(null);
      throw failure;
    }
  }, []);
  const loadBots = useCallback(async (cursor: string | null = null) => {
    const answer = await readCommandBots(placeRef.current, cursor);
    if (open.current) setBots(answer);
  }, []);

  useEffect(() => {
    open.current = true;
    const unwatch = journal.onJournalReset(onClose);
    void task(async () => {
      const stillUnknown = await settleRecentUnknown(placeRef.current);
      await readJournal();
      if (stillUnknown) setSection('history');
      else await loadBots();
    });

    return () => {
      open.current = false;
      unwatch();
    };
  }, [task, readJournal, loadBots, onClose]);

  const choose = (next: Section) => {
    if (busy || next === section) return;
    setSection(next);
    setStatus(null);
    setReply(null);
    setCommand(null);
    setShown((count) => count + 1);
  };
  // A switch of section reads what it shows: the bots once, the journal every time.
  useEffect(() => {
    if (shown === 0) return;
    if (section === 'commands' && bots === null) void task(() => loadBots());
    if (section === 'history') void task(readJournal);
    // Only a switch by the person starts these reads.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shown]);
  const show = (receipt: Receipt) => {
    const result = resultOf(receipt, placeRef.current);
    setReply('reply' in result ? result.reply : null);
    setStatus('text' in result ? result.text : null);
  };
  const send = (values: Record<string, string>) =>
    task(async () => {
      if (!page || !command) return;
      setReply(null);
      let closing = false;
      try {
        const { receipt } = await sendCommand(placeRef.current, page, command, values);
        if (receipt.expiresIn > 0) {
          if (!receipt.replied) addPendingInteraction({ interactionId: receipt.id, accountId, channelId, name: bot?.name ?? '' });
          closing = true;
          onClose();
          return;
        }
        show(receipt);
      } finally {
        // A closing panel reads nothing more: the answer comes in the chat's tray.
        if (open.current && !closing) {
          setCommand(null);
          setSection('history');
          await readJournal().catch(() => undefined);
        }
      }
    });
  const check = (record: journal.BotIntent) =>
    task(async () => {
      const { receipt } = await checkReceipt(record);
      show(receipt);
      await readJournal();
    });
  const remove = (record: journal.BotIntent) =>
    task(async () => {
      await journal.removeIntent(accountId, record.key, journal.captureJournalEpoch());
      await readJournal();
    });

  const here = records?.filter((record) => record.channelId === channelId) ?? [];
  const elsewhere = (records?.length ?? 0) - here.length;
  return (
    <section className="bcp" aria-label="Команды ботов">
      <header className="bcp-head">
        <div>
          <h3>Команды ботов</h3>
          <p className="bcp-hint">Команды и ваши личные ответы в # {channelName}</p>
        </div>
        <button type="button" className="bcp-button" aria-label="Закрыть" onClick={onClose}>
          ✕
        </button>
      </header>
      <div {...radioGroupProps('Разделы команд ботов')} className="bcp-sections">
        {SECTIONS.map((id) => (
          <button key={id} type="button" className="bcp-section" {...radioProps({ выбран: section === id, это: id, значения: SECTIONS, выбрать: choose, ось: 'гориз', заперто: busy })} onClick={() => choose(id)}>
            {id === 'commands' ? 'Команды' : 'Мои вызовы'}
          </button>
        ))}
      </div>
      {reply ? <ShownReply reply={reply} onHide={hideReply} /> : null}
      {section === 'commands' && command ? (
        <CommandForm
          command={command.definition}
          guildId={guildId}
          busy={busy}
          ready={records !== null}
          loadChannels={() => (page ? readReferenceChannels(placeRef.current, page) : Promise.resolve([]))}
          onSend={(values) => void send(values)}
          onBack={() => setCommand(null)}
        />
      ) : null}
      {section === 'commands' && !command && bot && page ? (
        <div className="bcp-list">
          {page.items.length === 0 ? <p className="bcp-hint">На этой странице нет команд.</p> : null}
          {page.items.map((item) => (
            <button key={item.definition.name} type="button" className="bcp-row" disabled={busy} onClick={() => setCommand(item)}>
              <strong>/{item.definition.name}</strong> <span className="bcp-hint">{item.definition.description}</span>
            </button>
          ))}
          <div className="bcp-actions">
            <button type="button" className="bcp-button" disabled={busy} onClick={() => void task(async () => setPage(await readCommands(placeRef.current, bot)))}>
              Обновить команды
            </button>
            {page.nextCursor ? (
              <button type="button" className="bcp-button" disabled={busy} onClick={() => void task(async () => setPage(await readCommands(placeRef.current, bot, page.nextCursor)))}>
                Следующая страница
              </button>
            ) : null}
            <button
              type="button"
              className="bcp-button"
              disabled={busy}
              onClick={() => {
                setBot(null);
                setPage(null);
              }}
            >
              Все боты
            </button>
          </div>
        </div>
      ) : null}
      {section === 'commands' && !bot && bots ? (
        <div className="bcp-list">
          {bots.items.length > 0 ? <p className="bcp-hint">Выберите бота, установленного в этом канале.</p> : <p className="bcp-hint">{bots.nextCursor ? 'На этой странице нет доступных ботов.' : 'В этом канале пока нет ботов с командами.'}</p>}
          {bots.items.map((item) => (
            <button
              key={item.installationId}
              type="button"
              className="bcp-row"
              disabled={busy}
              onClick={() =>
                void task(async () => {
                  const commands = await readCommands(placeRef.current, item);
                  setBot(item);
                  setPage(commands);
                })
              }
            >
              <strong>{item.name}</strong> <span className="bcp-hint">{item.description}</span>
            </button>
          ))}
          <div className="bcp-actions">
            <button type="button" className="bcp-button" disabled={busy} onClick={() => void task(() => loadBots())}>
              Обновить ботов
            </button>
            {bots.nextCursor ? (
              <button type="button" className="bcp-button" disabled={busy} onClick={() => void task(() => loadBots(bots.nextCursor))}>
                Следующая страница
              </button>
            ) : null}
          </div>
        </div>
      ) : null}
      {section === 'history' ? (
        <div className="bcp-list">
          <p className="bcp-hint">Здесь хранятся только номера вызовов. Проверка читает исходный статус и личный ответ; команда повторно не отправляется.</p>
          {records === null ? (
            <button type="button" className="bcp-button" disabled={busy} onClick={() => void task(readJournal)}>
              Прочитать журнал вызовов
            </button>
          ) : here.length === 0 ? (
            <p className="bcp-hint">В этом канале ещё нет сохранённых вызовов.</p>
          ) : (
            here.map((record) => (
              <div key={record.key} className="bcp-record">
                <p>
                  <strong>{record.label}</strong> {STATE_WORDS[record.state]} · {new Date(record.createdAt).toLocaleString('ru-RU')}
                </p>
                <details>
                  <summary>Номер вызова</summary>
                  <code>{record.key}</code>
                </details>
                <div className="bcp-actions">
                  <button type="button" className="bcp-button" disabled={busy} onClick={() => void check(record)}>
                    Проверить статус и ответ
                  </button>
                  {FINISHED.includes(record.state) ? (
                    <button type="button" className="bcp-button" disabled={busy} onClick={() => void remove(record)}>
                      Убрать из журнала
                    </button>
                  ) : null}
                </div>
              </div>
            ))
          )}
          {elsewhere > 0 ? <p className="bcp-hint">В других каналах сохранено: {elsewhere}. Откройте команды в соответствующем канале.</p> : null}
          <p className="bcp-hint">Удаление записи из журнала не отменяет действие бота. Принятый вызов и отправленный ответ не подтверждают завершение внешнего действия.</p>
        </div>
      ) : null}
      {error ? (
        <p role="alert" className="bcp-error">
          {error}
        </p>
      ) : null}
      <p role="status" className="bcp-hint">
        {busy ? 'Загружаем…' : status}
      </p>
    </section>
  );
}
