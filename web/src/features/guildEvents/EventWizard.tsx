// The three steps that plan or edit an event: where, what and when, and how it will look.
import { useCallback, useState } from 'react';
import { DatePicker } from '../../kit/DatePicker';
import { SelectBox } from '../../kit/SelectBox';
import { notice } from '../../kit/notice';
import { GUILD_EVENT_LIMITS, правитьСобытие, создатьСобытие, type GuildEvent } from '../../store/guilds';
import { EventCard } from './EventCard';
import { CoverField } from './CoverField';
import { PLACE } from './eventActions';
import { repeatChoices } from './repeatChoices';
import { detailErrors, buildEvent, readEvent, type EventWizardDraft } from './wizardDraft';
import { localTime, instantOf, timeChoices } from './wizardTimes';

export interface Room {
  id: string;
  name: string;
}

interface Props {
  guildId: string;
  me: string;
  edited: GuildEvent | null;
  zone: string;
  first: EventWizardDraft;
  rooms: readonly Room[];
  allowed: boolean;
  now: number;
  still: () => boolean;
  onCancel: (draft: EventWizardDraft) => void;
  onSaved: (event: GuildEvent | null) => void;
}

const STEPS = ['Место', 'Сведения о событии', 'Просмотреть'] as const;
const ACTIVE_PLACE = 'Событие уже идёт — место сменить нельзя.';

export function EventWizard({ guildId, me, edited, zone, first, rooms, allowed, now, still, onCancel, onSaved }: Props) {
  const [step, setStep] = useState(0);
  const [draft, setDraft] = useState(first);
  const [busy, setBusy] = useState(false);
  const [saving, setSaving] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const onBusy = useCallback((value: boolean) => setBusy(value), []);
  const edit = (change: Partial<EventWizardDraft>) => (setDraft((current) => ({ ...current, ...change })), setRefusal(null));
  const active = edited?.status === 'active';
  const roomOk = draft.вид === 'voice' ? rooms.some((room) => room.id === draft.комната) || (active && draft.комната !== null) : draft.адрес.trim() !== '';
  const errors = detailErrors(draft, zone, now, active);
  const start = instantOf({ день: draft.день, время: draft.время }, zone);
  const stored = edited ? readEvent(edited).rule : null;
  const choices = start === null ? [] : repeatChoices(start, zone, stored);
  const repeatShown = choices.some((choice) => choice.код === draft.повтор) ? draft.повтор : 'none';
  const detailsOk = draft.тема.trim() !== '' && start !== null && errors.начало === null && errors.конец === null && !busy;
  const today = localTime(now, zone).день;
  const built = buildEvent(draft, zone, edited);

  const save = async () => {
    if (!built.ok) return setRefusal(built.текст);
    setSaving(true);
    const outcome = edited ? await правитьСобытие(guildId, edited.id, built.draft, edited.revision) : await создатьСобытие(guildId, built.draft);
    if (!still()) return;
    setSaving(false);
    if (!outcome.ok) return setRefusal(outcome.текст);
    notice(edited ? 'Событие сохранено' : 'Событие создано', PLACE, 'успех');
    onSaved(outcome.данные);
  };

  const preview: GuildEvent | null = built.ok
    ? {
        ...built.draft,
        id: edited?.id ?? 'preview',
        guildId,
        creatorId: edited?.creatorId ?? me,
        status: edited?.status ?? 'scheduled',
        occurrence: edited?.occurrence ?? 1,
        revision: edited?.revision ?? 1,
        interested: edited?.interested ?? 0,
      }
    : null;
  const roomName = rooms.find((room) => room.id === draft.комната)?.name ?? null;
  const cancel = () => onCancel(draft);
  const coverKey = `${guildId}:${edited?.id ?? 'new'}:${draft.вид}:${draft.комната ?? ''}`;

  return (
    <div className="event-wizard">
      <ol className="event-steps" aria-label="Шаги">
        {STEPS.map((name, index) => (
          <li key={name} aria-current={index === step ? 'step' : undefined} data-done={index < step ? 'true' : undefined}>
            {name}
          </li>
        ))}
      </ol>
      {step === 0 ? (
        <section className="event-step" aria-labelledby="event-step-title">
          <h3 id="event-step-title">Где пройдёт ваше событие?</h3>
          <p className="event-hint">Чтобы все знали, где его искать.</p>
          <div className="event-kinds" role="radiogroup" aria-label="Место">
            <label className="event-kind" data-disabled={rooms.length === 0 || active ? 'true' : undefined}>
              <input type="radio" name="event-kind" checked={draft.вид === 'voice'} disabled={rooms.length === 0 || active} onChange={() => edit({ вид: 'voice', комната: draft.комната ?? rooms[0]?.id ?? null })} />
              <span>
                <strong>Голосовой канал</strong>
                <small>{rooms.length === 0 ? 'Нет голосовых каналов, где вы можете создать событие.' : 'Голос, видео и показ экрана.'}</small>
              </span>
            </label>
            <label className="event-kind" data-disabled={active ? 'true' : undefined}>
              <input type="radio" name="event-kind" checked={draft.вид === 'external'} disabled={active} onChange={() => edit({ вид: 'external' })} />
              <span>
                <strong>В другом месте</strong>
                <small>Текстовый канал, внешняя ссылка или место проведения.</small>
              </span>
            </label>
          </div>
          {draft.вид === 'voice' && rooms.length > 0 ? (
            <div className="event-field">
              <span className="event-label">Голосовой канал</span>
              <SelectBox label="Голосовой канал" value={draft.комната ?? ''} disabled={active} options={rooms.map((room) => ({ value: room.id, label: room.name }))} onChange={(value) => edit({ комната: value })} />
            </div>
          ) : null}
          {draft.вид === 'external' ? (
            <label className="event-field">
              <span className="event-label">Место проведения</span>
              <input
                className="input"
                required
                maxLength={GUILD_EVENT_LIMITS.location}
                placeholder="Добавьте место, ссылку или что-нибудь ещё."
                value={draft.адрес}
                disabled={active}
                onChange={(change) => edit({ адрес: change.target.value })}
              />
            </label>
          ) : null}
          {active ? <p className="event-hint">{ACTIVE_PLACE}</p> : null}
        </section>
      ) : null}
      {step === 1 ? (
        <section className="event-step" aria-labelledby="event-step-title">
          <h3 id="event-step-title">Чему посвящено ваше событие?</h3>
          <p className="event-hint">Опишите подробнее своё событие.</p>
          <label className="event-field">
            <span className="event-label">Тема события</span>
            <input className="input" required maxLength={GUILD_EVENT_LIMITS.name} placeholder="Чему посвящено ваше событие?" value={draft.тема} onChange={(change) => edit({ тема: change.target.value })} />
          </label>
          <div className="event-pair">
            <div className="event-field">
              <span className="event-label">Дата начала</span>
              <DatePicker label="Дата начала" value={draft.день} min={today} disabled={active} onChange={(day) => edit({ день: day })} />
            </div>
            <div className="event-field">
              <span className="event-label">Время начала</span>
              <SelectBox label="Время начала" value={draft.время} disabled={active} options={timeChoices(draft.время).map((time) => ({ value: time, label: time }))} onChange={(time) => edit({ время: time })} />
            </div>
          </div>
          {errors.начало ? (
            <p className="event-error" role="alert">
              {errors.начало}
            </p>
          ) : null}
          {draft.вид === 'external' ? (
            <div className="event-pair">
              <div className="event-field">
                <span className="event-label">Дата окончания</span>
                <DatePicker label="Дата окончания" value={draft.деньКонца} min={draft.день} onChange={(day) => edit({ деньКонца: day })} />
              </div>
              <div className="event-field">
                <span className="event-label">Время окончания</span>
                <SelectBox label="Время окончания" value={draft.времяКонца} options={timeChoices(draft.времяКонца).map((time) => ({ value: time, label: time }))} onChange={(time) => edit({ времяКонца: time })} />
              </div>
            </div>
          ) : null}
          {errors.конец ? (
            <p className="event-error" role="alert">
              {errors.конец}
            </p>
          ) : null}
          <div className="event-field">
            <span className="event-label">Частота события</span>
            <SelectBox
              label="Частота события"
              value={repeatShown}
              options={(choices.length > 0 ? choices : [{ код: 'none', подпись: 'Не повторяется' }]).map((choice) => ({ value: choice.код, label: choice.подпись }))}
              onChange={(code) => edit({ повтор: code as EventWizardDraft['повтор'] })}
            />
          </div>
          <label className="event-field">
            <span className="event-label">Описание</span>
            <textarea
              className="input"
              rows={3}
              maxLength={GUILD_EVENT_LIMITS.description}
              placeholder="Расскажите о своём событии подробнее. Поддерживаются разметка текста, перенос строк и ссылки."
              value={draft.описание}
              onChange={(change) => edit({ описание: change.target.value })}
            />
          </label>
          <CoverField key={`${coverKey}:${allowed}`} value={draft.обложка} onChange={(cover) => edit({ обложка: cover })} onBusy={onBusy} allowed={allowed} choiceKey={coverKey} />
        </section>
      ) : null}
      {step === 2 ? (
        <section className="event-step" aria-labelledby="event-step-title">
          <h3 id="event-step-title">Так будет выглядеть ваше событие</h3>
          {preview ? <EventCard event={preview} now={now} roomName={roomName} /> : null}
          <p className="event-hint">{draft.вид === 'voice' ? 'Событие начнётся само в назначенное время. Начать раньше можно кнопкой «Начать».' : 'Событие начнётся и закончится само в назначенное время.'}</p>
          {refusal || !built.ok ? (
            <p className="event-error" role="alert">
              {refusal ?? (built.ok ? '' : built.текст)}
            </p>
          ) : null}
        </section>
      ) : null}
      <footer className="event-wizard-foot">
        <button type="button" className="button" onClick={cancel}>
          Отмена
        </button>
        <span className="event-wizard-gap" />
        {step > 0 ? (
          <button type="button" className="button" onClick={() => setStep(step - 1)}>
            Назад
          </button>
        ) : null}
        {step < 2 ? (
          <button type="button" className="button primary" disabled={step === 0 ? !roomOk : !detailsOk} onClick={() => setStep(step + 1)}>
            Далее
          </button>
        ) : (
          <button type="button" className="button primary" disabled={saving || busy || !built.ok} onClick={() => void save()}>
            {edited ? 'Сохранить' : 'Создать событие'}
          </button>
        )}
      </footer>
    </div>
  );
}
