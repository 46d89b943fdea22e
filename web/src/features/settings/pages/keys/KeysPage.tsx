// The hotkeys page: the anti-cheat switch and the shell's global bindings (in the desktop shell),
// the in-window voice keys, and the list of built-in shortcuts.
import { Suspense, useEffect, useState } from 'react';
import { isDesktopShell } from '../../../../services/bridge/nativeBridge';
import { captureHotkey, clearHotkey, storedHotkey } from '../../../../services/desktop/bindingCapture';
import { antiCheatMode, setAntiCheatMode } from '../../../../services/desktop/bindingStore';
import { relaunchApp } from '../../../../services/desktop/desktopActions';
import { applyBindings } from '../../../../services/desktop/globalInput';
import { useVoice } from '../../../../store/voice';
import { ShortcutList } from '../../../../window/chunks';
import { Section, Switch } from '../parts';
import { GlobalBindingRow } from './GlobalBindingRow';
import { useHidState } from './globalBinding';
import { WindowKeyRow } from './WindowKeyRow';
import './keysPage.css';


function AntiCheat() {
  const inCall = useVoice((state) => state.connected || state.connecting);
  const [on, setOn] = useState(antiCheatMode);
  const [refused, setRefused] = useState(false);
  return (
    <Section title="Игры с античитом">
      <Switch
        label="Готовность к античиту (GameGuard и др.)"
        desc="Для игр с античитом: приложение перестаёт перехватывать ввод, и античит его не блокирует. Рация и горячие клавиши — только с клавиатуры, без кнопок мыши."
        on={on}
        onToggle={(next) => {
          const kept = setAntiCheatMode(next);
          setRefused(!kept);
          if (kept) setOn(next);
        }}
        note={refused ? 'Не удалось сохранить выбор на этом устройстве.' : undefined}
        noteWarn
      />
      {on !== antiCheatMode() ? (
        <div className="set-card keys-restart" data-настройка="Нужен перезапуск">
          <b>Нужен перезапуск</b>
          <p className="set-hint">Перехват ввода настраивается при старте приложения.</p>
          <div className="set-buttons">
            <button type="button" className="button" onClick={relaunchApp}>
              {inCall ? 'Перезапустить — звонок прервётся' : 'Перезапустить'}
            </button>
          </div>
        </div>
      ) : null}
    </Section>
  );
}

function Everywhere() {
  const hid = useHidState();
  const lead = 'Работают, даже когда QUORIN свёрнут и вы в игре. Можно назначить кнопку мыши';
  return (
    <Section title="В любой программе">
      <p className="set-hint">{hid.ready ? `${lead}, а на время звонка — и кнопку контроллера.` : `${lead}.`}</p>
      <GlobalBindingRow label="Выключить микрофон" stored={() => storedHotkey('mute')} capture={() => captureHotkey('mute')} clear={() => clearHotkey('mute')} />
      <GlobalBindingRow label="Выключить звук (наушники)" stored={() => storedHotkey('deafen')} capture={() => captureHotkey('deafen')} clear={() => clearHotkey('deafen')} />
    </Section>
  );
}

export default function KeysPage() {
  const shell = isDesktopShell();
  useEffect(() => {
    if (shell) void applyBindings();
  }, [shell]);
  return (
    <div className="set-page">
      {shell ? <AntiCheat /> : null}
      <Section title="Внутри QUORIN">
        <p className="set-hint">Сработают, когда открыто окно приложения. В игре — нет.</p>
        <WindowKeyRow which="mute" label="Выключить микрофон" />
        <WindowKeyRow which="deafen" label="Выключить звук (наушники)" />
      </Section>
      {shell ? <Everywhere /> : null}
      <Section title="Встроенные сочетания">
        <p className="set-hint">Работают в окне приложения. Весь список — ещё и по Ctrl+/ откуда угодно.</p>
        <Suspense fallback={null}>
          <ShortcutList />
        </Suspense>
      </Section>
    </div>
  );
}
