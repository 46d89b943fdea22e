// "Фон видео" in the camera settings: the same picker the camera dialog shows, and what becomes of
// own pictures and of a machine that cannot keep up.
import { BackgroundPicker } from '../../../call';
import { Section } from '../parts';

const HINT = 'Свои фоны хранятся только на этом устройстве и никуда не загружаются. До 6 штук, JPG/PNG/WebP до 10 МБ. Если машине станет тяжело, мы упростим маску, а потом остановим камеру — и скажем об этом.';

export function VideoBackgroundSection() {
  return (
    <Section title="Фон видео" hint={HINT}>
      <p className="set-hint">считается на этом устройстве</p>
      <BackgroundPicker />
    </Section>
  );
}
