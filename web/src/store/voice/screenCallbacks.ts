// What a call's connection asks of the store and tells it about the user's own share: the share
// leg's token, and the picture or the sound that ended, or the encoder that fell back, with their
// toasts. Every call of an older connection is ignored.
import { serviceToast } from '../view';
import { fetchScreenLegToken } from './legTokens';
import { failureCodeOf, shareSoundTexts } from './screenAudioTexts';
import type { ScreenSourceDescription } from './screenSource';
import { setVoice, voice } from './voiceCell';

const SCREEN_TITLE = 'Демонстрация экрана';
const VIDEO_ENDED = 'Показ экрана завершён';
const CONVERSION_LOST = 'Не удалось восстановить обработку кадров видеокартой. Запустите показ снова.';
const CAPTURE_LOST = 'Захват картинки прервался. Выберите источник и запустите показ снова.';
const FELL_BACK = 'Видеокарта перестала справляться с показом, теперь его кодирует процессор — картинка станет хуже. Поможет качество пониже: 720p или 30 кадров вместо 60.';

export interface ScreenCallbacks {
  onScreenLegToken(): Promise<string | null>;
  onScreenVideoFailure(failure: { code: string; message: string }): void;
  onScreenAudioFailure(failure: unknown): void;
  onScreenFellBack(previous: string, current: string): void;
}

export function screenCallbacksFor(current: () => boolean): ScreenCallbacks {
  return {
    async onScreenLegToken() {
      const { channelId, kind } = voice();
      if (!current() || !channelId || !kind) return null;
      return fetchScreenLegToken(channelId, kind, current);
    },
    onScreenVideoFailure(failure) {
      if (!current()) return;
      setVoice({ screenVideoFailure: failure });
      serviceToast('screen-video-failed', VIDEO_ENDED, failure.code === 'frame-conversion' ? CONVERSION_LOST : CAPTURE_LOST);
    },
    onScreenAudioFailure(failure) {
      if (!current() || !voice().screenSharing) return;
      setVoice({ screenAudioWhy: 'native-failed', screenAudioFailure: failure });
      const source = voice().screenSource as ScreenSourceDescription | null;
      const texts = shareSoundTexts('native-failed', failureCodeOf(failure), source?.kind === 'window' ? (source.process ?? null) : null);
      serviceToast(texts.номер, texts.заголовок, texts.всплывашка);
    },
    onScreenFellBack() {
      if (current()) serviceToast('screen-fellback', SCREEN_TITLE, FELL_BACK);
    },
  };
}
