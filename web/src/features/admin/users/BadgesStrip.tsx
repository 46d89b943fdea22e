// "Звания": the badges a person holds, removing one, and giving another with a term; every change
// needs a reason for the journal. A person carries at most three, all with one end.
import { X } from '@phosphor-icons/react';
import { useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { ЗВАНИЯ } from '../../../shared/wire/people';
import { consoleToast } from '../consoleActions';
import { BADGE_DURATIONS, BADGE_LIMIT, badgeFailure, badgeLabel, badgesExpired, commonEnd, heldBadges, offeredBadges, preselectedBadge } from './badgeRules';

const dayText = (ms: number) => new Date(ms).toLocaleDateString('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' });
const nameOf = (key: string) => ЗВАНИЯ.find((entry) => entry.ключ === key)?.имя ?? key;
const tellDone = (text: string) => consoleToast(`badge-${Date.now()}`, 'Админка', text, 'звания');

export function BadgesStrip({ id, badge, badgeUntil, onChanged }: { id: string; badge: string | null; badgeUntil: string | null; onChanged: () => void }) {
  // Whether the badges' end has passed is judged as the card was opened.
  const [now] = useState(() => Date.now());
  const held = heldBadges(badge, badgeUntil, now);
  const offered = offeredBadges(held, false);
  const [choice, setChoice] = useState(() => preselectedBadge(offered, false));
  const [days, setDays] = useState(0);
  const [reason, setReason] = useState('');
  const [sending, setSending] = useState(false);
  const [line, setLine] = useState<{ text: string; bad: boolean } | null>(null);
  const picked = offered.some((entry) => entry.ключ === choice) ? choice : preselectedBadge(offered, false);
  const reasoned = reason.trim().length >= 2;
  const end = commonEnd(held, badgeUntil, days, now);

  const send = async (method: 'POST' | 'DELETE', key: string) => {
    setSending(true);
    setLine(null);
    const body = method === 'POST' ? { ключ: key, причина: reason.trim(), ...(days > 0 ? { дней: days } : {}) } : { причина: reason.trim(), ключ: key };
    const outcome = await запрос(`/api/admin/users/${encodeURIComponent(id)}/badge`, { method, body: JSON.stringify(body) }, { retry: false });
    setSending(false);
    if (!outcome.ok) return setLine({ text: badgeFailure(outcome.status, typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : undefined), bad: true });
    const text = `${method === 'POST' ? 'Выдано' : 'Снято'}: ${nameOf(key)}.`;
    setLine({ text, bad: false });
    tellDone(text);
    setReason('');
    onChanged();
  };

  return (
    <section aria-label="Звания" className="admin-worn">
      <h4>Звания</h4>
      {held.length > 0 ? (
        <ul className="admin-chips">
          {held.map((key) => (
            <li key={key} className="admin-chip">
              {nameOf(key)}{' '}
              <button type="button" className="admin-link" aria-label={`Снять звание «${nameOf(key)}»`} title={reasoned ? undefined : 'Сначала напишите причину'} disabled={!reasoned || sending} onClick={() => void send('DELETE', key)}>
                <X size={12} />
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      <p className="admin-muted">
        {badgesExpired(badge, badgeUntil, now) && badgeUntil
          ? `Просрочено ${dayText(Date.parse(badgeUntil))} — люди этого уже не видят. Новая выдача начнёт набор заново.`
          : held.length === 0
            ? 'Званий нет. Их ставит площадка — человек сам их не выбирает.'
            : `${badgeUntil ? `Действует до ${dayText(Date.parse(badgeUntil))}` : 'Бессрочно'} · ${held.length} из ${BADGE_LIMIT} у имени.`}
      </p>
      {held.length >= BADGE_LIMIT ? (
        <p className="admin-note">У имени уже 3 звания — больше не помещается, четвёртое слилось бы в узор. Снимите одно, чтобы поставить другое.</p>
      ) : (
        <div className="admin-actions">
          <label className="admin-field">
            Звание
            <select value={picked} onChange={(event) => setChoice(event.target.value)}>
              {offered.map((entry) => (
                <option key={entry.ключ} value={entry.ключ}>
                  {badgeLabel(entry)}
                </option>
              ))}
            </select>
          </label>
          <label className="admin-field">
            Срок
            <select value={days} onChange={(event) => setDays(Number(event.target.value))}>
              {BADGE_DURATIONS.map(([label, value]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </label>
        </div>
      )}
      {held.length > 0 && held.length < BADGE_LIMIT ? (
        <p className="admin-muted">
          Срок у званий человека общий и новым не укорачивается: после выдачи все {held.length + 1} — {end === null ? 'бессрочно' : `до ${dayText(end)}`}.
        </p>
      ) : null}
      <label className="admin-field">
        Причина — она попадёт в журнал
        <input value={reason} maxLength={200} onChange={(event) => setReason(event.target.value)} />
      </label>
      {!reasoned ? <p className="admin-muted">Напишите причину — без неё ни выдать, ни снять</p> : null}
      {held.length < BADGE_LIMIT ? (
        <div className="admin-actions">
          <button type="button" className="admin-button primary" disabled={!reasoned || sending || picked === ''} onClick={() => void send('POST', picked)}>
            {sending ? 'Отправляю…' : 'Выдать'}
          </button>
          <button type="button" className="admin-button" disabled={sending} onClick={() => setReason('')}>
            Отмена
          </button>
        </div>
      ) : null}
      {line ? (
        <p className={line.bad ? 'admin-error' : 'admin-muted'} role="status">
          {line.text}
        </p>
      ) : null}
    </section>
  );
}
