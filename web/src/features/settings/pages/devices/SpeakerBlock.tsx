// "Динамик": the labelled outputs, the volume of voices and shares, and the speaker test.
import { useEffect, useRef, useState } from 'react';
import { SettingRange } from '../../../../kit/SettingRange';
import { useVoice } from '../../../../store/voice';
import { outputsHintText, sinkRefusalText } from '../../../../services/refusals/deviceTexts';
import { sinkSupported } from '../../../sounds';
import { Section } from '../parts';
import { labelled, listMessage, type AudioDeviceList } from './audioDevices';
import { DeviceSelect, shownDevice } from './DeviceSelect';
import { speakerFailureText, startSpeakerTest, type SpeakerTest } from './speakerTest';

type Phase = 'idle' | 'starting' | 'playing';
const BUTTON: Record<Phase, string> = { idle: 'Проиграть звук', starting: 'Отменить проверку вывода', playing: 'Остановить звук' };

function testHint(outputs: number, canChoose: boolean): string {
  if (outputs > 0) return 'Короткий сигнал в выбранное устройство — так видно, что звук идёт именно туда.';
  if (canChoose) return outputsHintText();
  return sinkRefusalText();
}

export function SpeakerBlock({ list }: { list: AudioDeviceList }) {
  const voice = useVoice();
  const outputs = labelled(list.devices, 'audiooutput', 'Динамики');
  const canChoose = sinkSupported();
  const [phase, setPhase] = useState<Phase>('idle');
  const [failure, setFailure] = useState<string | null>(null);
  const test = useRef<SpeakerTest | null>(null);
  useEffect(() => () => test.current?.stop(), []);

  const press = () => {
    if (test.current) return test.current.stop();
    setFailure(null);
    setPhase('starting');
    const running = startSpeakerTest(voice.outputDevice);
    test.current = running;
    void running.playing.then(() => test.current === running && setPhase('playing'));
    void running.done.then((outcome) => {
      if (test.current !== running) return;
      test.current = null;
      setPhase('idle');
      if (outcome !== 'played' && outcome !== 'cancelled') setFailure(speakerFailureText(outcome));
    });
  };
  const emptyText = list.permission === 'denied' || list.devices.some((device) => device.kind === 'audiooutput') ? listMessage(list) : 'Устройств вывода не найдено';
  return (
    <Section title="Динамик">
      <DeviceSelect
        label="Динамик"
        devices={outputs}
        value={shownDevice(outputs, voice.outputDevice)}
        empty={emptyText}
        onChange={(id) => {
          test.current?.stop();
          void voice.setOutputDevice(id);
        }}
      />
      <div data-настройка="Громкость звука">
        <SettingRange
          подпись="Громкость звука"
          значение={Math.round(voice.outputVolume * 100)}
          умолчание={100}
          min={0}
          max={200}
          step={5}
          единица="%"
          подсказка="Голоса и звук демонстраций. Индивидуальные уровни участников сохраняются."
          onИзменить={(percent) => voice.setOutputVolume(percent / 100)}
        />
      </div>
      <div className="set-buttons" data-настройка="Проиграть звук">
        <button type="button" className="button" onClick={press}>
          {BUTTON[phase]}
        </button>
      </div>
      <p className="set-hint">{testHint(outputs.length, canChoose)}</p>
      {failure ? (
        <p className="set-hint warn" role="status">
          {failure}
        </p>
      ) : null}
    </Section>
  );
}
