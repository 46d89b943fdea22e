// "Звания" of a person or "Звание сервера" of a guild: the badges held, removing one, and giving
// another with a term; every change needs a reason for the journal. A person carries at most
// three, all with one end; a guild one, which a new grant replaces.
import { X } from '@phosphor-icons/react';
import { useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { ЗВАНИЯ } from '../../../shared/wire/people';
import { consoleToast } from '../consoleActions';
import { BADGE_DURATIONS, BADGE_LIMIT, badgeFailure, badgeLabel, badgesExpired, commonEnd, heldBadges, offeredBadges, preselectedBadge } from './badgeRules';

const dayText = (ms: number) => new Date(ms).toLocaleDateString('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' });
const nameOf = (key: string) => ЗВАНИЯ.find((entry) => entry.ключ === key)?.имя ?? key;
const tellDone = (text: string) => consoleToast(`badge-${Date.now()}`, 'Админка', text, 'звания');

export interface BadgeHolder {
  kind: 'user' | 'guild';
  id: string;
}

export function BadgesStrip({ holder, badge, badgeUntil, onChanged }: { holder: BadgeHolder; badge: string | null; badgeUntil: string | null; onChanged: () => void }) {
  const forGuild = holder.kind === 'guild';
  const title = forGuild ? 'Звание сервера' : 'Звания';
  // Whether the badges' end has passed is judged as the card was opened.
  const [now] = useState(() => Date.now());
  const held = heldBadges(badge, badgeUntil, now);
  const full = !forGuild && held.length >= BADGE_LIMIT;
  const offered = offeredBadges(held, forGuild);
  const [choice, setChoice] = useState(() => preselectedBadge(offered, forGuild));
  const [days, setDays] = useState(0);
  const [reason, setReason] = useState('');
  const [sending, setSending] = useState(false);
  const [line, setLine] = useState<{ text: string; bad: boolean } | null>(null);
  const picked = offered.some((entry) => entry.ключ === choice) ? choice : preselectedBadge(offered, forGuild);
  const reasoned = reason.trim().length >= 2;
  const end = commonEnd(held, badgeUntil, days, now);

  const send = async (method: 'POST' | 'DELETE', key: string) => {
    setSending(true);
    setLine(null);
    const body = method === 'POST' ? { ключ: key, причина: reason.trim(), ...(days > 0 ? { дней: days } : {}) } : forGuild ? { причина: reason.trim() } : { причина: reason.trim(), ключ: key };
    const outcome = await запрос(`/api/admin/${forGuild ? 'guilds' : 'users'}/${encodeURIComponent(holder.id)}/badge`, { method, body: JSON.stringify(body) }, { retry: false });
    setSending(false);
    if (!outcome.ok) return setLine({ text: badgeFailure(outcome.status, typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : undefined), bad: true });
    const text = `${method === 'POST' ? 'Выдано' : 'Снято'}: ${nameOf(key)}.`;
    setLine({ text, bad: false });
    tellDone(text);
    setReason('');
    onChanged();
  };

  return (
    <section aria-label={title} className="admin-worn">
      <h4>{title}</h4>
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
            ? `Званий нет. Их ставит площадка — ${forGuild ? 'владелец сервера' : 'человек'} сам их не выбирает.`
            : `${badgeUntil ? `Действует до ${dayText(Date.parse(badgeUntil))}` : 'Бессрочно'}${forGuild ? '. Новое звание заменит прежнее.' : ` · ${held.length} из ${BADGE_LIMIT} у имени.`}`}
      </p>
      {full ? (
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
      {!forGuild && held.length > 0 && !full ? (
        <p className="admin-muted">
          Срок у званий человека общий и новым не укорачивается: после выдачи все {held.length + 1} — {end === null ? 'бессрочно' : `до ${dayText(end)}`}.
        </p>
      ) : null}
      <label className="admin-field">
        Причина — она попадёт в журнал
        <input value={reason} maxLength={200} onChange={(event) => setReason(event.target.value)} />
      </label>
      {!reasoned ? <p className="admin-muted">Напишите причину — без неё ни выдать, ни снять</p> : null}
      {!full ? (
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
