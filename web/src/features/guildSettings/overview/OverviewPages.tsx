// The overview and boosts pages over the window's one overview draft, with the status block that
// says what the draft waits for.
import { useId } from 'react';
import { useStore } from 'zustand';
import { SelectBox, type SelectGroup, type SelectOption } from '../../../kit/SelectBox';
import type { GuildDetail } from '../../../shared/wire/guilds';
import { Choose, Section, Switch } from '../../settings';
import { IconField } from './IconField';
import { derived, type OverviewEditor } from './overviewEditor';
import { GOAL_MESSAGE, readGoal } from './overviewDraft';
import { ReviewBlock } from './ReviewBlock';

export interface OverviewPageProps {
  editor: OverviewEditor;
  guild: GuildDetail;
  access: 'ok' | 'no-right' | 'no-session';
  owner: boolean;
  upload: { busy: boolean; choose: (file: File) => void };
  onOpenMembers: () => void;
}

const AFK_TIMES: readonly SelectOption[] = [
  { value: '60', label: '1 минута' },
  { value: '300', label: '5 минут' },
  { value: '900', label: '15 минут' },
  { value: '1800', label: '30 минут' },
  { value: '3600', label: '1 час' },
];

/** The server's public channels of one type: those without a category first, then by category. */
export function channelOptions(guild: GuildDetail, type: 'text' | 'voice', first: SelectOption): SelectGroup[] {
  const open = guild.channels.filter((channel) => channel.type === type && !(channel as { private?: boolean }).private).sort((a, b) => a.position - b.position);
  const option = (channel: (typeof open)[number]): SelectOption => ({ value: channel.id, label: `#${channel.name}` });
  const loose = open.filter((channel) => !channel.categoryId);
  const groups: SelectGroup[] = [{ группа: '', пункты: [first] }];
  if (loose.length > 0) groups.push({ группа: 'Без категории', пункты: loose.map(option) });
  for (const category of [...guild.categories].sort((a, b) => a.position - b.position)) {
    const inside = open.filter((channel) => channel.categoryId === category.id);
    if (inside.length > 0) groups.push({ группа: category.name, пункты: inside.map(option) });
  }
  return groups;
}

export function StatusBlock({ editor }: { editor: OverviewEditor }) {
  const state = useStore(editor);
  if (state.phase === 'loading') return <p className="sr-only" role="status">Загружаем актуальные настройки…</p>;
  const reading = state.phase === 'reading';
  if (!state.loaded) {
    return (
      <div className="gs-alert" role="alert">
        <p>{state.failure ?? 'Настройки не загрузились. Повторите загрузку.'}</p>
        <button type="button" className="gs-button" onClick={() => void editor.load('retry')}>
          Повторить загрузку
        </button>
      </div>
    );
  }
  return (
    <>
      {state.unknown || state.conflict ? (
        <div className="gs-alert" role="alert">
          {state.failure ? <p>{state.failure}</p> : null}
          {state.phase !== 'saving' ? (
            <button type="button" className="gs-button" disabled={reading} onClick={() => void editor.load('verify')}>
              {reading ? 'Проверяем…' : state.unknown ? 'Проверить сохранение' : 'Сверить настройки'}
            </button>
          ) : null}
        </div>
      ) : state.failure ? (
        <p className="gs-alert" role="alert">
          {state.failure}
        </p>
      ) : null}
      {state.review ? <ReviewBlock editor={editor} /> : null}
      {state.message && !state.review ? (
        <p className="set-status" role="status">
          {state.message}
        </p>
      ) : null}
    </>
  );
}

export function OverviewPage({ editor, guild, access, owner, upload, onOpenMembers }: OverviewPageProps) {
  const state = useStore(editor);
  const { blocked } = derived(state, access);
  const off = blocked || upload.busy;
  const form = state.form;
  const nameId = useId();
  const labelId = useId();
  return (
    <div className="set-page">
      <StatusBlock editor={editor} />
      {form ? (
        <>
          <label className="gs-field" data-настройка="Название сервера" data-поиск="переименовать сервер, имя сервера">
            <span>Название сервера</span>
            <input id={nameId} value={form.name} maxLength={64} disabled={off} onChange={(event) => editor.edit({ name: event.target.value })} />
            <span className="gs-counter">{form.name.length}/64</span>
          </label>
          <IconField icon={form.icon} name={form.name} disabled={off} busy={upload.busy} onFile={upload.choose} />
          <Section title="Люди и каналы">
            <label className="gs-field" data-настройка="Как назвать список участников" data-поиск="название списка, игроки, сотрудники">
              <span>Как назвать список участников</span>
              <input id={labelId} value={form.memberListLabel} maxLength={24} placeholder="Участники" disabled={off} onChange={(event) => editor.edit({ memberListLabel: event.target.value })} />
              <span className="set-hint">Заголовок нижней группы в списке справа. Группы выше называются по ролям.</span>
            </label>
            <div className="gs-field" data-настройка="Системный канал" data-поиск="приветствие, сообщения о входе, кто зашёл">
              <span>Системный канал</span>
              <SelectBox
                label="Системный канал"
                value={form.systemChannelId ?? ''}
                disabled={off}
                options={channelOptions(guild, 'text', { value: '', label: 'Самый старый текстовый', hint: 'по умолчанию' })}
                onChange={(value) => editor.edit({ systemChannelId: value === '' ? null : value })}
              />
              <span className="set-hint">Сюда падают сообщения о входе и выходе участников.</span>
            </div>
            <div className="gs-field" data-настройка="Канал для отошедших" data-поиск="afk, афк, отошёл, неактивные, молчит">
              <span>Канал для отошедших</span>
              <SelectBox
                label="Канал для отошедших"
                value={form.afkChannelId ?? ''}
                disabled={off}
                options={channelOptions(guild, 'voice', { value: '', label: 'Не уводить' })}
                onChange={(value) => editor.edit({ afkChannelId: value === '' ? null : value })}
              />
              <span className="set-hint">Кто долго молчит с включённым микрофоном, переедет сюда. Кто выключил микрофон или показывает экран, останется на месте.</span>
            </div>
            {form.afkChannelId ? (
              <div className="gs-field" data-настройка="Через сколько молчания" data-поиск-когда="выбран канал для отошедших">
                <span>Через сколько молчания</span>
                <SelectBox label="Через сколько молчания" value={String(form.afkTimeoutSecs)} disabled={off} options={AFK_TIMES} onChange={(value) => editor.edit({ afkTimeoutSecs: Number(value) })} />
              </div>
            ) : null}
          </Section>
          <Section title="Уведомления по умолчанию" hint="Для участников без личного выбора. Личное правило канала, затем сервера имеют приоритет.">
            <Choose
              label="Уведомления по умолчанию"
              value={form.defaultNotificationLevel}
              disabled={off}
              options={[
                { value: 'all', label: 'Все сообщения', desc: 'Уведомлять о каждом новом сообщении.' },
                { value: 'mentions', label: 'Только упоминания', desc: 'Уведомлять о личных обращениях, роли и @everyone.' },
              ]}
              onPick={(value) => editor.edit({ defaultNotificationLevel: value })}
            />
          </Section>
          {owner ? (
            <div data-поиск-когда="вы владелец сервера">
            <Section title="Владение сервером">
              <p className="set-hint">Передать сервер можно любому участнику через его меню. Вы останетесь администратором, но удалять и передавать сервер сможет только новый владелец.</p>
              <div data-настройка="Передать сервер" data-поиск="сменить владельца, новый владелец, отдать сервер">
                <button type="button" className="gs-button" onClick={onOpenMembers}>
                  Выбрать нового владельца
                </button>
              </div>
            </Section>
            </div>
          ) : null}
        </>
      ) : null}
    </div>
  );
}

const LEVELS = [
  { at: 10, name: 'буст 3' },
  { at: 5, name: 'буст 2' },
  { at: 2, name: 'буст 1' },
  { at: 0, name: 'без буста' },
] as const;
const nextLevelAt = (boosts: number) => [2, 5, 10].find((at) => at > boosts) ?? 10;

export function BoostsPage({ editor, guild, access }: Pick<OverviewPageProps, 'editor' | 'guild' | 'access'>) {
  const state = useStore(editor);
  const { blocked } = derived(state, access);
  const form = state.form;
  const goalId = useId();
  if (!form) return <StatusBlock editor={editor} />;
  const boosts = guild.boosts ?? 0;
  const goal = readGoal(form.boostGoal);
  const reached = goal !== null && goal > 0 && boosts >= goal;
  const target = goal !== null && goal > 0 && !reached ? goal : nextLevelAt(boosts);
  const level = LEVELS.find((item) => boosts >= item.at)?.name ?? 'без буста';
  return (
    <div className="set-page">
      <StatusBlock editor={editor} />
      <Switch
        label="Показывать шкалу прогресса буста"
        desc="Шкала отображается под названием сервера в списке каналов. Без своей цели она показывает путь до следующего уровня."
        on={form.boostBarShown}
        disabled={blocked}
        onToggle={(next) => editor.edit({ boostBarShown: next })}
      />
      <label className="gs-field" data-настройка="Цель по бустам">
        <span>Цель по бустам</span>
        <input
          id={goalId}
          inputMode="numeric"
          value={form.boostGoal}
          placeholder="0 — автоматически"
          disabled={blocked}
          aria-invalid={goal === null || undefined}
          aria-describedby={`${goalId}-hint`}
          onChange={(event) => editor.edit({ boostGoal: event.target.value })}
        />
        <span id={`${goalId}-hint`} className={goal === null ? 'gs-error' : 'set-hint'} role={goal === null ? 'alert' : undefined}>
          {goal === null ? GOAL_MESSAGE : '0 — до следующего уровня. Своя цель — от 1 до 1000 бустов.'}
        </span>
      </label>
      {reached ? (
        <p className="gs-mark">
          <strong>Взята</strong> Бустов {boosts} — цель {goal} пройдена, полоса показывает следующий уровень. Поставьте цель выше, чтобы вернуть свою.
        </p>
      ) : null}
      <div className="gs-boost-preview" data-поиск-нет="">
        <span className="gs-boost-name">{form.name || guild.name}</span>
        {form.boostBarShown ? (
          <>
            <span className="gs-boost-bar" role="progressbar" aria-label="Шкала бустов" aria-valuemin={0} aria-valuemax={target} aria-valuenow={Math.min(boosts, target)}>
              <span style={{ width: `${Math.min(100, (boosts / Math.max(1, target)) * 100)}%` }} />
            </span>
            <span className="set-hint">
              {level} · {Math.min(boosts, target)}/{target}
            </span>
          </>
        ) : (
          <span className="set-hint">Шкала скрыта от всех участников.</span>
        )}
      </div>
    </div>
  );
}
