// The voice and video page: microphone and speaker with their tests, the input controls, camera,
// interface sounds, the soundboard and, last, the processing block.
import { useState } from 'react';
import { storedDevice, useVoice } from '../../../../store/voice';
import { AdvancedBlock } from './AdvancedBlock';
import { useAudioDevices } from './audioDevices';
import { CameraBlock } from './CameraBlock';
import { VideoBackgroundSection } from './VideoBackgroundSection';
import { ADVANCED_ID, InputBlock } from './InputBlock';
import { MicrophoneBlock } from './MicrophoneBlock';
import { MicTest } from './MicTest';
import { NativeAudioRoute } from './NativeAudioRoute';
import { SoundboardBlock } from './SoundboardBlock';
import { SoundsBlock } from './SoundsBlock';
import { SpeakerBlock } from './SpeakerBlock';
import { Section } from '../parts';
import './devicesPage.css';

export default function DevicesPage() {
  const list = useAudioDevices();
  const setInputDevice = useVoice((state) => state.setInputDevice);
  const [mic, setMic] = useState(() => storedDevice('input') ?? '');
  const namesKnown = list.devices.some((device) => device.label !== '');
  return (
    <div className="set-page">
      <NativeAudioRoute />
      <MicrophoneBlock
        list={list}
        chosen={mic}
        onChoose={(id) => {
          setMic(id);
          void setInputDevice(id);
        }}
      />
      <SpeakerBlock list={list} />
      <Section title="Проверка микрофона">
        <MicTest deviceId={mic} />
      </Section>
      <InputBlock />
      <CameraBlock devices={list.devices} />
      <VideoBackgroundSection />
      <SoundsBlock />
      <SoundboardBlock />
      <AdvancedBlock id={ADVANCED_ID} namesKnown={namesKnown} />
    </div>
  );
}
