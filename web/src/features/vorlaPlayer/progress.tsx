// What the card and the dock share: the time text, the position hook, the seek slider, the tone's
// colours, the cover and the meta row with a failure and its action.
import { MusicNotes } from '@phosphor-icons/react';
import { useEffect, useState, type CSSProperties } from 'react';
import { vorlaRefusalText } from '../../services/refusals/communityRefusalTexts';
import { useVorlaLinkFlow } from '../../services/vorla/vorlaLink';
import { VORLA_ATTRIBUTION, vorlaArtOpacity, vorlaBase, vorlaFills, type Tone } from '../../shared/musicCards';
import { onVorlaPosition, retryVorla, seekVorla, vorlaPosition, wantVorlaAfterLink } from './player';
import type { VorlaFailure } from './vorlaCalls';
import './vorlaPlayer.css';
import { resolveApiUrlMaybe } from '../../services/api/serviceOrigins';

const SEEK_STEP_S = 5;

const two = (n: number) => String(n).padStart(2, '0');
function clock(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const [h, m, s] = [Math.floor(whole / 3600), Math.floor((whole % 3600) / 60), whole % 60];
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

export const vorlaTimeText = (position: number, duration: number): string => (duration > 0 ? `${clock(position)} / ${clock(duration)}` : clock(position));

/** A tone as a card may carry it; anything else is no tone. */
export function readTone(value: unknown): Tone | null {
  const tone = (value ?? null) as Record<string, unknown> | null;
  const within = (n: unknown, max: number) => typeof n === 'number' && Number.isFinite(n) && n >= 0 && n <= max;
  const triple = (t: unknown) => t === undefined || (Array.isArray(t) && t.length === 3 && t.every((n) => Number.isInteger(n) && within(n, 255)));
  if (!tone || !within(tone.h, 360) || !within(tone.s, 100) || !within(tone.l, 100) || !triple(tone.base) || !triple(tone.peak)) return null;
  return tone as unknown as Tone;
}

export function toneStyle(tone: Tone | null): CSSProperties {
  const fills = vorlaFills(tone);
  const base = vorlaBase(tone);
  return {
    ['--vorla-fill-d' as string]: fills.dark,
    ['--vorla-fill-l' as string]: fills.light,
    ['--vorla-art' as string]: String(vorlaArtOpacity(tone)),
    ...(base ? { ['--vorla-base' as string]: base } : {}),
  };
}

/** The position of the current track, read as the element reports it. */
export function useVorlaProgress(active: boolean): number {
  const [position, setPosition] = useState(0);
  useEffect(() => {
    if (!active) return;
    const read = () => setPosition(vorlaPosition());
    read();
    return onVorlaPosition(read);
  }, [active]);
  return active ? position : 0;
}

const REMEMBERED = 400;
const COVER_RETRY_MS = 2000;
const loadedCovers = new Set<string>();
const retriedCovers = new Set<string>();
const remember = (set: Set<string>, url: string) => {
  if (set.size >= REMEMBERED) set.delete(set.values().next().value as string);
  set.add(url);
};

/** A cover that loaded once shows at once later; a failed one shows the mark and is tried once more after 2 s or when the network returns. */
export function VorlaCover({ url, title }: { url: string | null; title: string }) {
  const [failed, setFailed] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    if (!url || failed !== url || retriedCovers.has(url)) return;
    const again = () => {
      remember(retriedCovers, url);
      setFailed(null);
      setAttempt((n) => n + 1);
    };
    const timer = setTimeout(again, COVER_RETRY_MS);
    window.addEventListener('online', again, { once: true });
    return () => {
      clearTimeout(timer);
      window.removeEventListener('online', again);
    };
  }, [url, failed]);
  if (!url || failed === url) {
    return (
      <span className="vorla-cover vorla-mark" aria-hidden="true">
        <MusicNotes size={22} weight="fill" />
      </span>
    );
  }
  return (
    <img
      key={attempt}
      className="vorla-cover"
      data-known={loadedCovers.has(url) ? '' : undefined}
      src={resolveApiUrlMaybe(url)}
      alt=""
      title={title}
      referrerPolicy="no-referrer"
      onLoad={() => remember(loadedCovers, url)}
      onError={() => setFailed(url)}
    />
  );
}

export function VorlaSeek({ title, position, duration }: { title: string; position: number; duration: number }) {
  if (!(duration > 0)) return null;
  const share = Math.round((Math.min(position, duration) / duration) * 1000) / 1000;
  return (
    <div className="vorla-seek">
      <span className="vorla-seek-fill" style={{ width: `${share * 100}%` }} aria-hidden="true" />
      <input
        type="range"
        min={0}
        max={Math.floor(duration)}
        step={SEEK_STEP_S}
        value={Math.min(Math.floor(position), Math.floor(duration))}
        aria-label={`Перемотка: ${title}`}
        aria-valuetext={`${clock(position)} из ${clock(duration)}`}
        onChange={(event) => seekVorla(Number(event.target.value))}
      />
    </div>
  );
}

function ConnectRow({ failureText }: { failureText: string }) {
  const flow = useVorlaLinkFlow();
  const text = flow.phase === 'waiting' ? 'Подтвердите в окне Vorla' : flow.phase === 'exchanging' ? 'Подключаем Vorla…' : (flow.failureText ?? failureText);
  return (
    <span className="vorla-meta-failure" role="status">
      <span>{text}</span>
      {flow.phase === 'idle' ? (
        <a className="vorla-action" {...flow.link} onClick={(event) => (wantVorlaAfterLink(), flow.link.onClick?.(event))}>
          Подключить
        </a>
      ) : (
        <button type="button" className="vorla-action" onClick={flow.cancel}>
          Отмена
        </button>
      )}
    </span>
  );
}

export function failureWords(failure: VorlaFailure) {
  return vorlaRefusalText({ kind: failure.kind, reason: 'reason' in failure ? failure.reason : undefined, waitMs: 'retryAfterMs' in failure ? (failure.retryAfterMs ?? undefined) : undefined });
}

/** The failure with its action, or the attribution; the time while the item is current. */
export function VorlaMeta({ failure, time, children }: { failure: VorlaFailure | null; time: string | null; children?: React.ReactNode }) {
  const words = failure ? failureWords(failure) : null;
  return (
    <div className="vorla-meta">
      {words?.действие === 'подключить' ? (
        <ConnectRow failureText={words.текст} />
      ) : words ? (
        <span className="vorla-meta-failure" role="status">
          <span>{words.текст}</span>
          {words.действие === 'повторить' ? (
            <button type="button" className="vorla-action" onClick={retryVorla}>
              Повторить
            </button>
          ) : null}
        </span>
      ) : (
        <span className="vorla-attribution">{VORLA_ATTRIBUTION}</span>
      )}
      {time ? <span className="vorla-time">{time}</span> : null}
      {children}
    </div>
  );
}
