// "Звуки": a switch and a listen button for every interface sound of calls and screen sharing.
import { useState } from 'react';
import { openSettings } from '../../../../store';
import { eventEnabled, previewEvent, setEventEnabled, soundsEnabled, type SoundEvent } from '../../../sounds';
import { Section, Switch } from '../parts';

const EVENTS: readonly [SoundEvent, string][] = [
  ['микрофон-выкл', 'Выключение микрофона'],
  ['микрофон-вкл', 'Включение микрофона'],
  ['звук-выкл', 'Отключение звука'],
  ['звук-вкл', 'Включение звука'],
  ['рация-вкл', 'Рация: клавиша нажата'],
  ['рация-выкл', 'Рация: клавиша отпущена'],
  ['вход', 'Вход в голосовой канал'],
  ['выход', 'Выход из голосового канала'],
  ['перенос', 'Вас перенесли в другой канал'],
  ['чужой-показ-вкл', 'Собеседник начал демонстрацию'],
  ['чужой-показ-выкл', 'Собеседник закончил демонстрацию'],
  ['показ-вкл', 'Демонстрация экрана началась'],
  ['показ-выкл', 'Демонстрация экрана закончилась'],
  ['зритель-пришёл', 'Зритель подключился к вашей демонстрации'],
  ['зритель-ушёл', 'Зритель покинул вашу демонстрацию'],
  ['показ-идёт', 'Напоминание: показывается весь экран'],
  ['связь-потеряна', 'Связь с голосовым каналом потеряна'],
  ['связь-вернулась', 'Связь с голосовым каналом восстановлена'],
];

export function SoundsBlock() {
  const all = soundsEnabled();
  const [on, setOn] = useState(() => Object.fromEntries(EVENTS.map(([event]) => [event, eventEnabled(event)])) as Record<SoundEvent, boolean>);
  return (
    <Section title="Звуки">
      {all ? null : <p className="set-hint warn">Звуки приложения выключены в «Уведомлениях» — выбор здесь заработает, как только вы их включите.</p>}
      {EVENTS.map(([event, label]) => (
        <div key={event} className="sound-row">
          <Switch
            label={label}
            on={on[event]}
            disabled={!all}
            onToggle={(next) => {
              setEventEnabled(event, next);
              setOn((before) => ({ ...before, [event]: next }));
              if (next) previewEvent(event);
            }}
          />
          <button type="button" className="button sound-play" disabled={!all} aria-label={`Послушать звук: ${label}`} onClick={() => previewEvent(event)}>
            Послушать звук
          </button>
        </div>
      ))}
      <p className="set-hint">
        <button type="button" className="set-link" onClick={() => openSettings('notif')}>
          Уведомления
        </button>
        {' — Звуки новых сообщений и входящих звонков — и общий выключатель всех звуков.'}
      </p>
    </Section>
  );
}
