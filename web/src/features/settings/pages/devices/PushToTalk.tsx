// "Режим рации": the switch, the in-page key (taken from the next key press in the window), the
// shell's global button and the release delay.
import { useEffect, useState } from 'react';
import { useNarrow } from '../../../../kit/narrow';
import { SettingRange } from '../../../../kit/SettingRange';
import { isDesktopShell } from '../../../../services/bridge/nativeBridge';
import { capturePushToTalk, clearPushToTalk, storedPushToTalk } from '../../../../services/desktop/bindingCapture';
import { globalInputReady } from '../../../../services/desktop/inputState';
import { useVoice } from '../../../../store/voice';
import { GlobalBindingRow } from '../keys/GlobalBindingRow';
import { useHidState } from '../keys/globalBinding';
import { Switch } from '../parts';
import { pttKeyName } from './pttKey';
import '../keys/keysPage.css';

const DEFAULT_KEY = 'KeyT';
const RAW_INPUT_DOWN = 'Перехват ввода не работает: клавиша задаётся системным способом и в игру доходить не будет. Боковые кнопки мыши так назначить нельзя.';

function PageKey() {
  const voice = useVoice();
  const [capturing, setCapturing] = useState(false);
  useEffect(() => {
    if (!capturing) return;
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      setCapturing(false);
      if (event.code !== 'Escape') voice.setPttKey(event.code);
    };
    const onBlur = () => setCapturing(false);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('blur', onBlur);
    };
  }, [capturing, voice]);
  return (
    <div className="keys-row" data-настройка="Клавиша рации">
      <span className="keys-label">Клавиша рации</span>
      <button
        type="button"
        className="keys-cap"
        aria-pressed={capturing}
        onClick={() => {
          voice.pushToTalk(false, true);
          setCapturing(!capturing);
        }}
      >
        {capturing ? 'Нажмите любую клавишу…' : pttKeyName(voice.pttKey)}
      </button>
      <button type="button" className="button keys-reset" aria-label="Сбросить: Клавиша рации" onClick={() => (setCapturing(false), voice.setPttKey(DEFAULT_KEY))}>
        Сбросить
      </button>
      <p className="set-hint keys-note">Удерживайте эту клавишу, чтобы говорить. В браузере — пока вкладка активна.</p>
    </div>
  );
}

export function PushToTalk() {
  const voice = useVoice();
  const phone = useNarrow();
  const hid = useHidState();
  const ptt = voice.inputMode === 'ptt';
  const delay = voice.pttReleaseDelayMs;
  return (
    <>
      <Switch
        label="Режим рации"
        desc={
          phone
            ? 'В звонке появится большая кнопка «Говорить» — держите её, пока говорите. Выключено — микрофон открыт всё время.'
            : 'Микрофон включается, только пока удерживаете клавишу. Выключено — микрофон открыт всё время, вас слышно, как только заговорите.'
        }
        on={ptt}
        onToggle={(on) => voice.setInputMode(on ? 'ptt' : 'voice')}
      />
      {ptt && !phone ? <PageKey /> : null}
      {ptt && !phone && isDesktopShell() ? (
        <GlobalBindingRow
          label={hid.ready ? 'Глобальная кнопка (клавиша, мышь или контроллер)' : 'Глобальная кнопка (клавиша или мышь)'}
          stored={storedPushToTalk}
          capture={capturePushToTalk}
          clear={clearPushToTalk}
          note={globalInputReady() === false ? RAW_INPUT_DOWN : undefined}
        />
      ) : null}
      {ptt ? (
        <div data-настройка="Задержка отпускания рации">
          <SettingRange
            подпись="Задержка отпускания рации"
            значение={delay}
            умолчание={200}
            min={0}
            max={2000}
            step={10}
            единица="мс"
            подсказка="Сколько микрофон ещё открыт после того, как вы отпустили кнопку, — чтобы не обрезался последний слог. 0 — закрывать сразу."
            onИзменить={voice.setPttReleaseDelay}
          />
          <p className="set-hint">{delay === 0 ? 'без задержки' : `${delay} мс`}</p>
        </div>
      ) : null}
    </>
  );
}
