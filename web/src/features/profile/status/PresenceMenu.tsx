// The "Статус" menu over one's own card: online, idle, do not disturb or invisible, each until
// changed or for a while. One save runs at a time; a save the service did not confirm says so.
import { Timer } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import { PRESENCE_NAMES } from '../../../kit/presence';
import type { UserSettings } from '../../../shared/wire/people';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { entryActive, presencePatch, type PresenceEntry } from './presenceChoice';
import { PRESENCE_DURATIONS, untilText } from './statusTimes';
import './presenceMenu.css';

const ENTRIES: { entry: PresenceEntry; label: string; note?: string; colour: string }[] = [
  { entry: 'online', label: PRESENCE_NAMES.online, colour: 'var(--online)' },
  { entry: 'idle', label: PRESENCE_NAMES.idle, colour: 'var(--idle)' },
  { entry: 'dnd', label: PRESENCE_NAMES.dnd, note: 'Вы не будете получать уведомления на рабочем столе', colour: 'var(--dnd)' },
  { entry: 'invisible', label: 'Невидимый', note: 'У вас будет статус «Не в сети»', colour: 'var(--offline)' },
];
const UNCONFIRMED = 'Изменение статуса не подтверждено. Проверьте его перед повтором.';
const MINUTE = 60_000;
const NO_SETTINGS: UserSettings = {};

const TIMER_MAX = 2 ** 31 - 1;
const clockNow = () => Date.now();

/** The time the menu is drawn at, read again just after a timed choice runs out. */
function useClock(settings: UserSettings): number {
  const [now, setNow] = useState(clockNow);
  useEffect(() => {
    const ends = [settings.manualUntil, settings.invisibleUntil].filter((until): until is number => typeof until === 'number' && until > clockNow());
    if (ends.length === 0) return;
    const timer = setTimeout(() => setNow(clockNow()), Math.min(Math.min(...ends) - clockNow() + 50, TIMER_MAX));
    return () => clearTimeout(timer);
  }, [settings.manualUntil, settings.invisibleUntil, now]);
  return now;
}

export function PresenceMenu({ presence }: { presence: string }) {
  const settings = useSession((state) => state.user?.settings) ?? NO_SETTINGS;
  const [timerFor, setTimerFor] = useState<PresenceEntry | null>(null);
  const running = useRef(false);
  const now = useClock(settings);
  const choose = async (entry: PresenceEntry, until?: number | null) => {
    if (running.current) return;
    running.current = true;
    setTimerFor(null);
    const outcome = await store.saveSettings(presencePatch(entry, settings, clockNow(), until), { сразу: true });
    running.current = false;
    if (!outcome.ok) store.showToast({ id: 'presence-save', вид: 'служебное', тон: 'отказ', authorName: 'Статус', authorAvatar: null, preview: UNCONFIRMED });
  };
  const expiryOf = (entry: PresenceEntry) => {
    const until = entry === 'invisible' ? settings.invisibleUntil : settings.manualUntil;
    return entryActive(entry, settings, presence, now) && typeof until === 'number' && until > now ? until : null;
  };
  return (
    <section className="pm-menu" aria-label="Статус">
      <h3 className="pm-head">Статус</h3>
      {ENTRIES.map(({ entry, label, note, colour }) => {
        const active = entryActive(entry, settings, presence, now);
        const until = expiryOf(entry);
        return (
          <div key={entry} className="pm-entry">
            <button type="button" className="pm-choice" aria-pressed={active} onClick={() => void choose(entry)}>
              <span className="pm-dot" style={{ background: colour }} aria-hidden="true" />
              <span className="pm-words">
                <span>{label}</span>
                {until ? <small>{untilText(until, now)}</small> : note ? <small>{note}</small> : null}
              </span>
            </button>
            {entry === 'online' ? null : (
              <button type="button" className="icon-button pm-timer" aria-label="На время" data-tip="На время" aria-expanded={timerFor === entry} onClick={() => setTimerFor(timerFor === entry ? null : entry)}>
                <Timer size={16} />
              </button>
            )}
            {timerFor === entry ? (
              <div className="pm-durations" role="menu" aria-label="На сколько">
                {PRESENCE_DURATIONS.map((duration) => {
                  const chosen = duration.minutes === null && active && until === null;
                  return (
                    <button key={duration.menu} type="button" role="menuitem" onClick={() => void choose(entry, duration.minutes === null ? null : clockNow() + duration.minutes * MINUTE)}>
                      {duration.menu}
                      {chosen ? <small> · Выбрано</small> : null}
                    </button>
                  );
                })}
              </div>
            ) : null}
          </div>
        );
      })}
    </section>
  );
}
