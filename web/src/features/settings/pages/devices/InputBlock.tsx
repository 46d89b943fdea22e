// The input controls: the input profile, push-to-talk, the question before switching conversations
// and the noise gate.
import { SettingRange } from '../../../../kit/SettingRange';
import { reducedMotion } from '../../../../kit/motion';
import { inputProfileOf, useVoice, type InputProfile } from '../../../../store/voice';
import { Choose, Section, Switch } from '../parts';
import { useLatency } from './useLatency';
import { PushToTalk } from './PushToTalk';
import { DeviceFlag } from './DeviceFlag';
import { SHELL_PATH_HINT } from './texts';

export const ADVANCED_ID = 'voice-advanced';

const PROFILES: { value: InputProfile; label: string; desc: string }[] = [
  { value: 'стандарт', label: 'Стандартный', desc: 'Браузерное шумоподавление, гейт и автоусиление — как у всех по умолчанию.' },
  { value: 'изоляция', label: 'Изоляция голоса', desc: 'RNNoise уменьшает шум клавиатуры, вентилятора и фон.' },
  { value: 'студия', label: 'Студия', desc: 'Чистый звук без обработки — для хорошего микрофона в тихой комнате. Быстрее всех.' },
  { value: 'свой', label: 'Пользовательский', desc: 'Своё сочетание — ручки обработки в «Расширенных» ниже.' },
];

function Profile() {
  const voice = useVoice();
  const shellPath = voice.micPath === 'native';
  const shown = voice.профильСвой ? 'свой' : inputProfileOf(voice);
  return (
    <Section title="Голос" hint={shellPath ? SHELL_PATH_HINT : undefined}>
      <Choose
        label="Профиль ввода"
        value={shown}
        options={PROFILES}
        disabled={shellPath}
        onPick={(profile) => {
          voice.выбратьПрофильВвода(profile);
          if (profile === 'свой') document.getElementById(ADVANCED_ID)?.scrollIntoView({ behavior: reducedMotion() ? 'auto' : 'smooth', block: 'start' });
        }}
      />
    </Section>
  );
}

function gateNote(on: boolean, live: boolean | null): { text: string; warn: boolean } | null {
  if (on && live === false) return { text: 'Включён, но не заработал на этом устройстве — в паузах слышен фон комнаты. Помогает перезайти в звонок.', warn: true };
  if (!on && live === true) return { text: 'Выключен, но пока работает шумодав или усиление, гейт остаётся в обработке — задержки он не добавляет.', warn: false };
  return null;
}

function Gate() {
  const voice = useVoice();
  const shellPath = voice.micPath === 'native';
  const on = voice.gateOn;
  const note = gateNote(on, voice.gateLive);
  const { gateMs } = useLatency();
  const desc = shellPath
    ? SHELL_PATH_HINT
    : on
      ? `Приглушает фон в паузах. Громкие звуки могут открывать гейт, а очень тихая речь — не проходить. Стоит около ${gateMs} мс задержки.`
      : `Выключен: вас слышно на ${gateMs} мс раньше, но в паузах в эфир идёт всё, что есть в комнате.`;
  return (
    <>
      <Switch label="Шумовой гейт" desc={desc} on={on} disabled={shellPath} onToggle={voice.setGateOn} note={note?.text} noteWarn={note?.warn} />
      {on ? (
        <>
          <Switch
            label="Порог шумового гейта — определять самим"
            desc="Авто подстраивает порог по измеренному фону после обработки. Громкий фон может проходить, а очень тихая речь — приглушаться."
            on={voice.gateAuto}
            disabled={shellPath}
            onToggle={(auto) => {
              if (!auto) voice.setGateThreshold(voice.gateThreshold);
              else voice.setGateAuto(true);
            }}
          />
          <div className="set-choice" aria-disabled={shellPath || undefined} data-настройка="Порог шумового гейта">
            <SettingRange
              подпись="Порог шумового гейта"
              значение={voice.gateThreshold}
              умолчание={-45}
              min={-60}
              max={-42}
              step={1}
              единица="дБ"
              подсказка={
                voice.gateAuto
                  ? 'Тронете ползунок — значение закрепится вручную.'
                  : 'Левее — мягче, пропускает больше. Правее — сильнее режет клики и фон в паузах, но может обрезать очень тихую речь.'
              }
              onИзменить={voice.setGateThreshold}
            />
            <p className="set-hint">{voice.gateAuto ? 'Авто' : `${voice.gateThreshold} дБ`}</p>
          </div>
        </>
      ) : null}
    </>
  );
}

export function InputBlock() {
  return (
    <>
      <Profile />
      <Section title="Режим рации">
        <PushToTalk />
        <DeviceFlag
          ask="switchCall"
          label="Спрашивать перед сменой разговора"
          desc="Переход на другой сервер, в личку или группу из идущего разговора — сначала вопрос. Каналы одного сервера — без вопроса. Действует на этом устройстве."
        />
      </Section>
      <Section title="Шумовой гейт">
        <Gate />
      </Section>
    </>
  );
}
