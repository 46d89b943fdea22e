// The player's way round a voice note the engine will not play: first the WebM rendition when the
// engine plays WebM Opus, then WAV; a WAV failure is final.
import { useCallback, useEffect, useRef, useState } from 'react';
import { voiceToWav, voiceToWebm, type VoiceCache } from '../voice/voicePlayback';

export type AidStep = 'none' | 'webm' | 'wav';

export const AID_TEXTS = {
  webmFailed: 'Не удалось подготовить голосовое сообщение — его можно скачать.',
  unfinished: 'Не удалось завершить загрузку голосового сообщения — обновите страницу.',
  failed: 'Не удалось подготовить голосовое сообщение — попробуйте ещё раз.',
} as const;

const canPlay = (type: string) => typeof document !== 'undefined' && document.createElement('audio').canPlayType(type) !== '';
export const playsOggOpus = () => canPlay('audio/ogg; codecs="opus"');
export const playsWebmOpus = () => canPlay('audio/webm; codecs="opus"');

export interface VoiceAid {
  step: AidStep;
  pending: boolean;
  /** The object URL of the finished rendition. */
  url: string | null;
  /** Moves to the next aid; false when there is none left. */
  next(): boolean;
  /** Prepares the last tried aid again. */
  retry(): void;
}

/** Texts for the service's refusal of the file: expired or gone. */
export interface StatusTexts {
  expired: string;
  gone: string;
}

export function useVoiceAid(address: string, duration: number | undefined, texts: StatusTexts, onFailure: (text: string) => void): VoiceAid {
  const [step, setStep] = useState<AidStep>('none');
  const [pending, setPending] = useState(false);
  const [url, setUrl] = useState<string | null>(null);
  const cache = useRef<VoiceCache>({});
  const tried = useRef<AidStep>('none');
  const running = useRef(false);
  const life = useRef<AbortController | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    life.current = controller;
    return () => controller.abort();
  }, []);
  useEffect(() => () => void (url && URL.revokeObjectURL(url)), [url]);

  const run = useCallback(
    async (first: 'webm' | 'wav') => {
      const controller = life.current;
      if (!controller || controller.signal.aborted) return;
      const alive = () => !controller.signal.aborted;
      running.current = true;
      setPending(true);
      setUrl(null);
      let which = first;
      let result: Awaited<ReturnType<typeof voiceToWebm>>;
      for (;;) {
        tried.current = which;
        setStep(which);
        result = which === 'webm' ? await voiceToWebm(address, controller.signal, alive, cache.current) : await voiceToWav(address, controller.signal, alive, cache.current, duration);
        if (!alive()) return;
        // WebM that yields nothing from fetched bytes may still decode as WAV.
        if (which === 'webm' && result === null && cache.current.ogg) which = 'wav';
        else break;
      }
      running.current = false;
      setPending(false);
      if (result instanceof Blob) return setUrl(URL.createObjectURL(result));
      if (result && 'застряло' in result) return onFailure(AID_TEXTS.unfinished);
      if (result && 'статус' in result) {
        const status = result.статус;
        return onFailure(status === 403 || status === 410 ? texts.expired : status === 404 ? texts.gone : AID_TEXTS.webmFailed);
      }
      onFailure(which === 'webm' ? AID_TEXTS.webmFailed : AID_TEXTS.failed);
    },
    [address, duration, onFailure, texts],
  );

  const next = useCallback(() => {
    if (running.current) return true;
    if (tried.current === 'wav') return false;
    void run(tried.current === 'none' && playsWebmOpus() ? 'webm' : 'wav');
    return true;
  }, [run]);

  const retry = useCallback(() => {
    if (tried.current !== 'none') void run(tried.current);
  }, [run]);

  return { step, pending, url, next, retry };
}
