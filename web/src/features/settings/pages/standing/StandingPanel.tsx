// The account's own standing: level, ladder, what is closed, violations and their appeals.
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { Avatar } from '../../../../kit/Avatar';
import { DocLink } from '../../../../kit/DocLink';
import { captureSessionOwner, useSession } from '../../../../services/session/useSession';
import { pageToast } from '../pageToast';
import { useNow } from '../useNow';
import { FAILURE_TEXT, loadStanding, sendAppeal, type StandingRecord, type Violation } from './standingRecord';
import { ageText, APPEAL_STATE, elapsedShare, nextStepText, railShare, standingTitle, standingTone, stopCost, timeLeft } from './standingTexts';
import './standing.css';

export { standingTone } from './standingTexts';

const APPEAL_MIN = 10;

function RulesLinks({ prepositional }: { prepositional: boolean }) {
  return (
    <>
      <DocLink href="/terms">{prepositional ? 'Условиях использования' : 'Условия использования'}</DocLink>
      {' и '}
      <DocLink href="/community-guidelines">{prepositional ? 'Правилах сообщества' : 'Правила сообщества'}</DocLink>
    </>
  );
}

function Lead({ record }: { record: StandingRecord }) {
  const tone = standingTone(record.level);
  const active = record.violations.some((violation) => violation.active);
  if (tone === 'ok' && !active) {
    return (
      <p className="standing-lead">
        Спасибо, что соблюдаете <RulesLinks prepositional={false} /> QUORIN. Если что-то будет нарушено, запись об этом появится здесь.
      </p>
    );
  }
  if (tone === 'ok') {
    return (
      <p className="standing-lead">
        Нарушение есть, но оно пока ничего не отнимает. Правила — в <RulesLinks prepositional />.
      </p>
    );
  }
  if (record.level >= 500) {
    return <p className="standing-lead">Продукт закрыт целиком, кроме этой страницы. Закрытие снимется само, когда истекут сроки ниже.</p>;
  }
  return (
    <p className="standing-lead">
      Часть возможностей закрыта. Они вернутся сами, когда истекут сроки ниже. Правила — в <RulesLinks prepositional />.
    </p>
  );
}

function Header({ record }: { record: StandingRecord }) {
  const user = useSession((state) => state.user);
  const [plain, stressed] = standingTitle(record.level, record.levelName);
  return (
    <header className="standing-head">
      <Avatar name={user?.name ?? ''} seed={user?.steamId64} src={user?.avatar ?? null} size={92} />
      <div>
        <h3 className="standing-title">
          {plain}
          <em data-tone={standingTone(record.level)}>{stressed}</em>
        </h3>
        <Lead record={record} />
      </div>
    </header>
  );
}

function Ladder({ record }: { record: StandingRecord }) {
  const tone = standingTone(record.level);
  const current = Math.max(0, record.ladder.findIndex((step) => step.level === record.level));
  return (
    <div className="standing-ladder" style={{ ['--заполнено' as string]: `${(railShare(record) * 100).toFixed(1)}%` }}>
      <div className="standing-rail" aria-hidden="true" />
      <ol>
        {record.ladder.map((step, index) => (
          <li
            key={step.level}
            className="standing-stop"
            data-passed={index <= current ? '' : undefined}
            aria-current={index === current ? 'step' : undefined}
            title={step.restrictions.length > 0 ? `Закрыто: ${step.restrictions.join(', ')}` : undefined}
          >
            <span className="standing-dot" aria-hidden="true">
              {index === current ? (tone === 'ok' ? '✓' : '!') : null}
            </span>
            <span className="standing-stop-name">{step.name}</span>
            <span className="standing-stop-cost">{stopCost(step.restrictions, index, current)}</span>
          </li>
        ))}
      </ol>
    </div>
  );
}

function AppealForm({ violation, max, onSent, onCancel }: { violation: Violation; max: number; onSent: () => void; onCancel: () => void }) {
  const [body, setBody] = useState('');
  const [sending, setSending] = useState(false);
  const id = useId();
  const mounted = useRef(true);
  useEffect(() => () => void (mounted.current = false), []);
  const send = async () => {
    setSending(true);
    const owner = captureSessionOwner();
    const result = await sendAppeal(violation.id, body);
    if (!mounted.current || !owner()) return;
    setSending(false);
    if (result === 'sent') {
      pageToast('Обжалование', 'Отправлено. Посмотрим ещё раз и ответим уведомлением.', 'Репутация', 'успех');
      onSent();
    } else {
      pageToast('Обжалование', result === 'already-appealed' ? 'Это нарушение уже обжаловано — мы его смотрим.' : `Не отправилось. ${FAILURE_TEXT}`, 'Репутация');
    }
  };
  return (
    <div className="standing-appeal">
      <label htmlFor={id}>Расскажите, что было на самом деле. Обжаловать одно нарушение можно один раз.</label>
      <textarea
        id={id}
        rows={4}
        maxLength={max}
        value={body}
        placeholder="Например: это была цитата чужого сообщения, а не мои слова."
        onChange={(event) => setBody(event.target.value.slice(0, max))}
      />
      <div className="standing-appeal-foot">
        <span className="standing-count">
          {body.length} / {max}
        </span>
        <button type="button" className="button" onClick={onCancel}>
          Отмена
        </button>
        <button type="button" className="button primary" disabled={sending || body.trim().length < APPEAL_MIN} onClick={() => void send()}>
          {sending ? 'Отправляем…' : 'Отправить'}
        </button>
      </div>
    </div>
  );
}

function ViolationCard(props: { violation: Violation; now: number; max: number; appealing: boolean; onAppeal: (open: boolean) => void; onSent: () => void }) {
  const { violation, now, max, appealing } = props;
  const left = violation.revokedAt ? 'снято' : violation.active ? timeLeft(violation.expiresAt, now) : 'истекло';
  const canAppeal = violation.active && violation.appeal === 'none' && violation.revokedAt === null;
  return (
    <li className="standing-violation">
      <div className="standing-violation-head">
        <span>{ageText(violation.createdAt, now)}</span>
        <b>{violation.severityName}</b>
        <span>{left}</span>
      </div>
      <p>Причина решения: {violation.reason}</p>
      {violation.active ? (
        <div
          className="standing-term"
          role="meter"
          aria-label={`Срок: ${left}`}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(elapsedShare(violation.createdAt, violation.expiresAt, now) * 100)}
        >
          <span style={{ width: `${(elapsedShare(violation.createdAt, violation.expiresAt, now) * 100).toFixed(1)}%` }} />
        </div>
      ) : null}
      {APPEAL_STATE[violation.appeal] ? <p className="standing-appeal-state">{APPEAL_STATE[violation.appeal]}</p> : null}
      {canAppeal && !appealing ? (
        <button type="button" className="button" onClick={() => props.onAppeal(true)}>
          Обжаловать
        </button>
      ) : null}
      {canAppeal && appealing ? <AppealForm violation={violation} max={max} onSent={props.onSent} onCancel={() => props.onAppeal(false)} /> : null}
    </li>
  );
}

const GROUPS = [
  { key: 'active', title: 'Действующие нарушения', desc: 'Влияют на репутацию учётной записи, пока не истечёт их срок.' },
  { key: 'past', title: 'Истёкшие нарушения', desc: 'Больше не влияют на репутацию учётной записи — ни истёкшие, ни снятые.' },
] as const;

function Violations({ record, reload }: { record: StandingRecord; reload: () => void }) {
  const now = useNow();
  const lists = { active: record.violations.filter((item) => item.active), past: record.violations.filter((item) => !item.active) };
  const [open, setOpen] = useState<'active' | 'past' | null>(lists.active.length > 0 ? 'active' : null);
  const [appealing, setAppealing] = useState<string | null>(null);
  return (
    <div className="standing-groups">
      {GROUPS.map((group) => {
        const list = lists[group.key];
        const shown = open === group.key && list.length > 0;
        return (
          <section key={group.key} className="standing-group" data-warn={group.key === 'active' && list.length > 0 ? '' : undefined}>
            <button type="button" className="standing-group-head" aria-expanded={shown} disabled={list.length === 0} onClick={() => setOpen(shown ? null : group.key)}>
              <span>
                {group.title}: {list.length}
              </span>
              <small>{group.desc}</small>
            </button>
            {shown ? (
              <>
                <ul>
                  {list.map((violation) => (
                    <ViolationCard
                      key={violation.id}
                      violation={violation}
                      now={now}
                      max={record.appealMax}
                      appealing={appealing === violation.id}
                      onAppeal={(wanted) => setAppealing(wanted ? violation.id : null)}
                      onSent={() => {
                        setAppealing(null);
                        reload();
                      }}
                    />
                  ))}
                </ul>
                {group.key === 'active' ? (
                  <p className="standing-note">Нарушения истекают сами — просить об этом не нужно. Если считаете, что мы ошиблись, обжалуйте: посмотрим ещё раз.</p>
                ) : null}
              </>
            ) : null}
          </section>
        );
      })}
    </div>
  );
}

export function StandingPanel({ безШапки = false }: { безШапки?: boolean }) {
  const [record, setRecord] = useState<StandingRecord | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [entered, setEntered] = useState(false);
  const serial = useRef(0);
  const load = useCallback(() => {
    serial.current += 1;
    const mine = serial.current;
    const owner = captureSessionOwner();
    void loadStanding().then((next) => {
      if (mine !== serial.current || !owner()) return;
      if (next) {
        setRecord(next);
        setError(null);
      } else setError(FAILURE_TEXT);
    });
  }, []);
  useEffect(() => {
    load();
    return () => void (serial.current += 1);
  }, [load]);
  useEffect(() => {
    if (!record) return undefined;
    const timer = setTimeout(() => setEntered(true), 60);
    return () => clearTimeout(timer);
  }, [record]);
  const retry = (
    <button type="button" className="button small" onClick={load}>
      Повторить
    </button>
  );
  if (!record) {
    if (error) {
      return (
        <div className="standing-panel" role="alert">
          Репутация не загрузилась — это не «нарушений нет». {error} {retry}
        </div>
      );
    }
    return (
      <div className="standing-panel standing-skeleton" aria-busy="true">
        <span className="sr-only" role="status">
          Загружаем репутацию…
        </span>
        <ol aria-hidden="true">
          {['Всё в порядке', 'Ограничено', 'Сильно ограничено', 'Под угрозой', 'Доступ приостановлен'].map((name) => (
            <li key={name}>{name}</li>
          ))}
        </ol>
      </div>
    );
  }
  const showNext = record.toNext !== null && record.violations.some((violation) => violation.active);
  return (
    <div className="standing-panel" data-entered={entered ? '' : undefined} data-tone={standingTone(record.level)}>
      {error ? (
        <p className="standing-stale" role="alert">
          Состояние могло измениться — обновить не вышло. {error} {retry}
        </p>
      ) : null}
      {безШапки ? null : <Header record={record} />}
      <Ladder record={record} />
      {showNext && record.toNext ? <p className="standing-next">{nextStepText(record.toNext)}</p> : null}
      {record.restrictions.length > 0 ? (
        <section className="standing-closed">
          <h4>Сейчас недоступно</h4>
          <ul>
            {record.restrictions.map((item) => (
              <li key={item}>{item}</li>
            ))}
          </ul>
        </section>
      ) : null}
      <Violations record={record} reload={load} />
    </div>
  );
}
