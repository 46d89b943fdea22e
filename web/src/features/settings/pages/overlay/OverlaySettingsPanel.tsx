// The overlay's settings from top to bottom: the switch, placement over a live preview, the plates'
// opacity, whom the voice part shows and which messages pop up.
import { useState } from 'react';
import { SettingRange } from '../../../../kit/SettingRange';
import { OVERLAY_SCENES, overlayDisplay, type OverlaySceneName } from '../../../../services/desktop/overlayDisplay';
import { normaliseOverlaySettings, OVERLAY_DEFAULTS, POSITION_NAMES, type OverlayPosition, type OverlaySettings } from '../../../../services/desktop/overlaySettings';
import { Choose, Section, Switch } from '../parts';
import { OverlayPreview } from './OverlayPreview';

type Target = 'voice' | 'toasts';
const LIST_SPOTS: readonly OverlayPosition[] = ['tl', 'tr', 'lm', 'rm', 'bl', 'br'];
const EDGE_SPOTS: readonly OverlayPosition[] = ['tl', 'tc', 'tr', 'lm', 'rm', 'bl', 'bc', 'br'];
const SCENES: readonly [OverlaySceneName, string][] = [
  ['talk', 'Разговор'],
  ['messages', 'Сообщения'],
  ['call', 'Звонок'],
];

const pageTheme = (): 'dark' | 'light' => (document.documentElement.dataset.тема === 'light' ? 'light' : 'dark');

function Segmented<V extends string>({ label, value, options, onPick }: { label: string; value: V; options: readonly [V, string][]; onPick: (value: V) => void }) {
  return (
    <div className="ovs-seg" role="group" aria-label={label}>
      <span className="set-choice-label">{label}</span>
      <div className="set-buttons">
        {options.map(([option, text]) => (
          <button key={option} type="button" className="button small" aria-pressed={option === value} onClick={() => onPick(option)}>
            {text}
          </button>
        ))}
      </div>
    </div>
  );
}

function hintOf(target: Target, settings: OverlaySettings): { text: string; at: OverlayPosition } {
  if (target === 'toasts') return { text: 'Если место совпало с голосом, уведомления встают рядом с ним, у того же края.', at: settings.toastCorner };
  if (settings.onlySpeaking) return { text: 'Капсула появляется, только пока кто-то говорит, и прячется в тишине.', at: settings.islandAt };
  return { text: 'Список всех в канале; говорящие — сверху.', at: settings.voiceCorner };
}

export function OverlaySettingsPanel({ settings, onChange }: { settings: OverlaySettings; onChange: (settings: OverlaySettings) => void }) {
  const [target, setTarget] = useState<Target>('voice');
  const [scene, setScene] = useState<OverlaySceneName>('talk');
  const [dragOpacity, setDragOpacity] = useState<number | null>(null);
  const commit = (change: Partial<OverlaySettings>) => {
    setDragOpacity(null);
    onChange(normaliseOverlaySettings({ ...normaliseOverlaySettings(settings), ...change }));
  };
  const shown = dragOpacity === null ? settings : { ...settings, opacity: dragOpacity };
  const display = settings.enabled ? overlayDisplay(shown, OVERLAY_SCENES[scene], pageTheme()) : null;
  const hint = hintOf(target, settings);
  const spots = target === 'voice' && !settings.onlySpeaking ? LIST_SPOTS : EDGE_SPOTS;
  const pickSpot = (spot: OverlayPosition) => commit(target === 'toasts' ? { toastCorner: spot } : settings.onlySpeaking ? { islandAt: spot } : { voiceCorner: spot });
  const percent = Math.round(shown.opacity * 100);
  return (
    <>
      <Switch
        label="Показывать оверлей поверх игры"
        desc="Кто говорит, сообщения и входящие звонки — прямо в игре, без Alt+Tab. Работает, когда игра на весь экран в режиме «в окне без рамки» или «полноэкранный в окне»; в эксклюзивном полноэкранном режиме оверлей не виден. Окно не встраивается в игру, а клики проходят сквозь него."
        on={settings.enabled}
        onToggle={(enabled) => commit({ enabled })}
      />
      <Section title="Расположение на экране">
        <div className="ovs-pickers" data-настройка="Расположение на экране" data-поиск="положение, место, угол, позиция, капсула, уведомления">
          <Segmented
            label="Что двигаем"
            value={target}
            options={[
              ['voice', 'Голос'],
              ['toasts', 'Уведомления'],
            ]}
            onPick={(next) => {
              setTarget(next);
              if (next === 'toasts' && scene === 'talk') setScene('messages');
            }}
          />
          <Segmented
            label="Пример"
            value={scene}
            options={SCENES}
            onPick={(next) => {
              setScene(next);
              if (next === 'talk') setTarget('voice');
            }}
          />
        </div>
        <OverlayPreview display={display} spots={spots} current={hint.at} onSpot={pickSpot} />
        <p className="set-hint">
          {hint.text} Сейчас: {POSITION_NAMES[hint.at]}.
        </p>
      </Section>
      <div data-настройка="Непрозрачность плашек">
        <SettingRange
          подпись="Непрозрачность плашек"
          значение={percent}
          умолчание={Math.round(OVERLAY_DEFAULTS.opacity * 100)}
          min={40}
          max={100}
          step={2}
          единица="%"
          деления={[40, 60, 78, 100]}
          подсказка="Меньше — игра сильнее просвечивает. Текст и лица остаются чёткими: прозрачной становится только подложка."
          onИзменить={(value) => setDragOpacity(value / 100)}
          onОтпустить={(value) => commit({ opacity: value / 100 })}
        />
      </div>
      <Section title="Голосовой канал">
        <Choose
          label="Кого показывать"
          value={settings.onlySpeaking ? 'speaking' : 'all'}
          onPick={(value) => commit({ onlySpeaking: value === 'speaking' })}
          options={[
            { value: 'speaking', label: 'Только тех, кто говорит', desc: 'Лица появляются в капсуле, пока человек говорит. В тишине на экране ничего.' },
            { value: 'all', label: 'Весь канал', desc: 'Список всех в канале у края экрана; говорящие — сверху.' },
          ]}
        />
        {settings.onlySpeaking ? null : (
          <div data-настройка="Строк в списке">
            <SettingRange
              подпись="Строк в списке"
              значение={settings.maxRows}
              умолчание={OVERLAY_DEFAULTS.maxRows}
              min={3}
              max={16}
              единица="шт."
              подсказка="Остальные — строкой «ещё N в канале»; говорящие всегда в начале."
              onИзменить={(maxRows) => commit({ maxRows })}
            />
          </div>
        )}
      </Section>
      <Section title="Сообщения">
        <Choose
          label="Какие сообщения показывать в игре"
          value={settings.messages}
          onPick={(messages) => commit({ messages })}
          options={[
            { value: 'dm', label: 'Личные', desc: 'Личные сообщения и входящие звонки. Упоминания с серверов — в приложении.' },
            { value: 'off', label: 'Только звонки', desc: 'Сообщения не всплывают совсем.' },
          ]}
        />
        <Switch
          label="Тихий режим"
          desc="Сообщения не всплывают, а копятся в счётчике «Пока ты играл». Входящий звонок показывается, если не стоит статус «Не беспокоить»."
          on={settings.quiet}
          onToggle={(quiet) => commit({ quiet })}
        />
      </Section>
    </>
  );
}
