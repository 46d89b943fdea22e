// "Микрофон": the labelled microphones, what is in use and why the list may be closed, and the boost.
import { useEffect, useState } from 'react';
import { SettingRange } from '../../../../kit/SettingRange';
import { useVoice } from '../../../../store/voice';
import { Section } from '../parts';
import { labelled, listMessage, type AudioDeviceList } from './audioDevices';
import { DeviceSelect, shownDevice } from './DeviceSelect';
import { SHELL_PATH_HINT, STORED_MISSING } from './texts';

const SYSTEM_IDS = ['', 'default', 'communications'];

function emptyEntry(list: AudioDeviceList, current: string | null): string {
  if (current) return current;
  if (list.permission === 'denied') return 'Доступ запрещён';
  if (list.permission === 'prompt' || list.devices.some((device) => device.kind === 'audioinput')) return 'Доступ ещё не дан';
  return 'Микрофон не найден';
}

const TRACK_REFRESH_MS = 3000;

/** During a call the live microphone's name is read again every 3 s while the page is visible. */
function useLiveTrackRefresh(connected: boolean): void {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (!connected) return;
    const timer = setInterval(() => document.visibilityState === 'visible' && setTick((n) => n + 1), TRACK_REFRESH_MS);
    return () => clearInterval(timer);
  }, [connected]);
}

export function MicrophoneBlock({ list, chosen, onChoose }: { list: AudioDeviceList; chosen: string; onChoose: (id: string) => void }) {
  const voice = useVoice();
  useLiveTrackRefresh(voice.connected);
  const mics = labelled(list.devices, 'audioinput', 'Микрофон');
  const current = voice.micInputLabel();
  const switching = voice.inputDeviceSwitching;
  const shellPath = voice.micPath === 'native';
  const storedMissing = mics.length > 0 && !SYSTEM_IDS.includes(chosen) && !mics.some((mic) => mic.id === chosen);
  return (
    <Section title="Микрофон">
      <DeviceSelect label="Микрофон" devices={mics} value={shownDevice(mics, chosen)} empty={emptyEntry(list, current)} disabled={switching} onChange={onChoose} />
      {switching ? <p className="set-hint">Переключаем микрофон…</p> : null}
      {mics.length === 0 ? (
        <>
          {current ? <p className="set-hint">{`Сейчас используется: ${current}`}</p> : null}
          <p className="set-hint warn">{listMessage(list)}</p>
          <div className="set-buttons">
            <button type="button" className="button" disabled={list.busy} onClick={list.reveal}>
              {list.busy ? 'Запрашиваем список…' : 'Показать все микрофоны'}
            </button>
          </div>
        </>
      ) : null}
      {storedMissing ? <p className="set-hint warn">{STORED_MISSING}</p> : null}
      <div className="set-choice" aria-disabled={shellPath || undefined} title={shellPath ? SHELL_PATH_HINT : undefined} data-настройка="Усиление микрофона">
        <SettingRange
          подпись="Усиление микрофона"
          значение={Math.round(voice.micBoost * 100)}
          умолчание={100}
          min={100}
          max={200}
          step={5}
          единица="%"
          подсказка="Усиливает ваш голос. Ограничитель сглаживает громкие пики."
          onИзменить={(percent) => voice.setMicBoost(percent / 100)}
        />
        {voice.micBoost > 1.01 ? <p className="set-hint">Добавляет ~18 мс задержки — цена одинакова на любом значении выше 100%. На 100% обработки нет вообще.</p> : null}
      </div>
    </Section>
  );
}
