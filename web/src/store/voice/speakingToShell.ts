// Tells the desktop shell while the user speaks in a call: at once when speech starts, 250 ms after
// it stops, so that a breath between words does not flicker the shell's mark. Speech also counts
// as the user's activity, which the system's idle time does not see.
import { setSpeaking } from '../../services/desktop/desktopActions';
import { holdLocalActivity } from '../../services/desktop/idleWatch';
import type { VoiceFields } from './state';
import { subscribeVoice, voice } from './voiceCell';
import { selectLocalSpeaking } from './speaking';

const STOP_AFTER_MS = 250;

export function followSpeaking(): () => void {
  let told = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const update = (state: VoiceFields) => {
    const speaking = selectLocalSpeaking(state);
    holdLocalActivity(speaking);
    if (speaking) {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      if (!told) setSpeaking(true);
      told = true;
      return;
    }
    if (!told || timer !== null) return;
    timer = setTimeout(() => {
      timer = null;
      told = false;
      setSpeaking(false);
    }, STOP_AFTER_MS);
  };
  const stop = subscribeVoice(update);
  update(voice());
  return () => {
    stop();
    if (timer !== null) clearTimeout(timer);
  };
}
