// The quality popup of a call: the verdict in words, the minute's round trips, the figures and the
// route, a buffer reset when the receive buffer swelled, and the readings copied for support.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useShallow } from 'zustand/react/shallow';
import { inLaterPopover, pushFocusTrap, pushLayer } from '../../kit/layers';
import { dropdownPlacement } from '../../kit/placement';
import { useMeasuredHeight } from '../../kit/useMeasuredHeight';
import { useApp } from '../../store';
import { useVoice, watchCameraSendNote } from '../../store/voice';
import { combinedQuality, glyphLevel, rttText } from './callQuality';
import { SignalGlyph } from './CallQualityEntry';
import type { CallQualityModalProps } from './chunks';
import { bufferWords, detailPieces, joinWords, numbers, qualityVerdict, routeWords, supportText, tracePaths } from './qualityReport';
import { pathOf } from './voiceBarText';
import { videoNote } from './videoVerdict';
import './callQuality.css';

const WIDTH = 300;
const GAP = 8;
const COPY_SHOWN_MS = 1600;
const TABS = [
  ['connection', 'Подключение'],
  ['details', 'Подробности'],
] as const;
type Tab = (typeof TABS)[number][0];

const RELAY_NOTE = 'звук идёт через промежуточный сервер: задержка может быть выше, а потери и дрожь на этом пути могут давать запинки. Так бывает за строгим NAT';

function useReadings() {
  return useVoice(
    useShallow((voice) => ({
      connected: voice.connected,
      connecting: voice.connecting,
      reconnecting: voice.reconnecting,
      quality: voice.quality,
      rtt: voice.rtt,
      transport: voice.transport,
      concealPct: voice.concealPct,
      confirmedReceiveImpairment: voice.confirmedReceiveImpairment,
      rttTrace: voice.rttTrace,
      pathDetail: voice.pathDetail,
      bufferMs: voice.bufferMs,
      bufferNeedMs: voice.bufferNeedMs,
      bufferSwollen: voice.bufferSwollen,
      bufferResetBusy: voice.bufferResetBusy,
      joinMs: voice.joinMs,
      joinPhases: voice.joinPhases,
      participants: voice.participants,
      видеоПриём: voice.видеоПриём,
      channelId: voice.channelId,
    })),
  );
}

/** "Скопировать для поддержки" and its short-lived answer. */
function useCopy(text: () => string): { state: 'idle' | 'done' | 'failed'; copy(): void } {
  const [state, setState] = useState<'idle' | 'done' | 'failed'>('idle');
  useEffect(() => {
    if (state === 'idle') return;
    const timer = setTimeout(() => setState('idle'), COPY_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [state]);
  const copy = () => {
    // A clipboard may be missing, refuse later or throw at once: each is a failed copy.
    let writing: Promise<void>;
    try {
      const clipboard = typeof navigator !== 'undefined' ? navigator.clipboard : undefined;
      if (!clipboard?.writeText) return setState('failed');
      writing = clipboard.writeText(text());
    } catch {
      return setState('failed');
    }
    writing.then(
      () => setState('done'),
      () => setState('failed'),
    );
  };
  return { state, copy };
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="cq-row">
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

/** The camera send note, read every 2000 ms while the popup is open. */
function useCameraSendNote(): string | null {
  const [note, setNote] = useState<string | null>(null);
  useEffect(() => watchCameraSendNote(setNote), []);
  return note;
}

export function CallQualityModal({ onClose, anchor }: CallQualityModalProps) {
  const box = useRef<HTMLDivElement>(null);
  const [returnTo] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));
  const [tab, setTab] = useState<Tab>('connection');
  const height = useMeasuredHeight(box);
  const [, setViewport] = useState(0);
  const readings = useReadings();
  const verdict = qualityVerdict(readings);
  const trace = tracePaths(readings.rttTrace);
  const figures = numbers(readings);
  const path = pathOf(readings.transport);
  const copy = useCopy(() => supportText(readings));
  const join = joinWords(readings.joinMs, readings.joinPhases);
  const cameraNote = useCameraSendNote();
  const people = useApp((state) => (readings.channelId ? state.voiceStates[readings.channelId] : undefined));
  const video = videoNote(readings.participants, readings.видеоПриём, (identity) => people?.find((person) => person.id === identity)?.name ?? null);

  useEffect(() => {
    const closeAndReturn = () => {
      onClose();
      returnTo?.focus();
    };
    const release = pushLayer(closeAndReturn);
    const trap = pushFocusTrap(() => box.current);
    const outside = (event: PointerEvent) => {
      const target = event.target as Element | null;
      const element = box.current;
      if (!element || element.contains(target) || returnTo?.contains(target) || inLaterPopover(element, target)) return;
      onClose();
    };
    const resize = () => setViewport((count) => count + 1);
    document.addEventListener('pointerdown', outside, true);
    window.addEventListener('resize', resize);
    return () => {
      release();
      trap();
      document.removeEventListener('pointerdown', outside, true);
      window.removeEventListener('resize', resize);
    };
  }, [onClose, returnTo]);
  useEffect(() => {
    box.current?.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]')?.focus();
  }, []);

  const viewport = { width: window.innerWidth, height: window.innerHeight };
  const width = Math.min(WIDTH, viewport.width - 2 * GAP);
  const gone = anchor.width === 0 && anchor.height === 0;
  const place = gone
    ? { left: Math.max(GAP, (viewport.width - width) / 2), top: Math.max(GAP, (viewport.height - height) / 2), width }
    : dropdownPlacement(anchor, height, viewport, GAP, width, width);

  const onTabKey = (event: KeyboardEvent) => {
    const at = TABS.findIndex(([key]) => key === tab);
    const next = event.key === 'ArrowRight' ? (at + 1) % TABS.length : event.key === 'ArrowLeft' ? (at + TABS.length - 1) % TABS.length : event.key === 'Home' ? 0 : event.key === 'End' ? TABS.length - 1 : -1;
    if (next < 0) return;
    event.preventDefault();
    setTab(TABS[next][0]);
    requestAnimationFrame(() => box.current?.querySelector<HTMLElement>(`[data-tab="${TABS[next][0]}"]`)?.focus());
  };
  const glyph = readings.reconnecting ? 0 : glyphLevel(readings.connecting ? 'unknown' : combinedQuality(readings.quality, readings.rtt));
  const steady = readings.connected && !readings.connecting && !readings.reconnecting;

  return createPortal(
    <div ref={box} className="cq-popup" role="dialog" aria-label="Качество звонка" data-popover-layer="true" data-q={verdict.level} style={{ ...place, opacity: height ? undefined : 0 }}>
      <div className="cq-head">
        <SignalGlyph level={glyph} />
        <strong>{verdict.title}</strong>
      </div>
      <div className="cq-tabs" role="tablist" aria-label="Разделы показаний" onKeyDown={onTabKey}>
        {TABS.map(([key, label]) => (
          <button key={key} type="button" role="tab" data-tab={key} aria-selected={tab === key} tabIndex={tab === key ? 0 : -1} onClick={() => setTab(key)}>
            {label}
          </button>
        ))}
      </div>
      {tab === 'connection' ? (
        <div className="cq-panel" role="tabpanel" aria-label="Подключение">
          <p>{verdict.explanation}</p>
          {path === 'через сервер' ? <p className="cq-note">{RELAY_NOTE}</p> : null}
          {video ? (
            <p className="cq-note" data-video={video.mark}>
              {video.text}
            </p>
          ) : null}
          <figure className="cq-trace">
            {trace.lines.length === 0 ? (
              <p>След задержки наберётся за минуту</p>
            ) : (
              <svg viewBox="0 0 59 100" preserveAspectRatio="none" aria-hidden="true">
                {trace.lines.map((points, index) => (
                  <polyline key={index} points={points} fill="none" vectorEffect="non-scaling-stroke" />
                ))}
              </svg>
            )}
            <figcaption>
              <span>последняя минута</span>
              {trace.peak !== null ? <span>{`пик ${rttText(trace.peak)} мс`}</span> : null}
            </figcaption>
          </figure>
          <dl className="cq-figures">
            <Row label="Средний пинг" value={figures.mean} />
            <Row label="Последний пинг" value={figures.last} />
            <Row label="Потери на слух" value={figures.concealed} />
            {readings.bufferMs !== null ? <Row label="Буфер приёма" value={`${rttText(readings.bufferMs)} мс`} /> : null}
          </dl>
          <button type="button" className="cq-copy" onClick={copy.copy}>
            {copy.state === 'done' ? 'Скопировано' : copy.state === 'failed' ? 'Не скопировалось' : 'Скопировать для поддержки'}
          </button>
          <span className="sr-only" role="status">
            {copy.state === 'done' ? 'Показания скопированы' : copy.state === 'failed' ? 'Скопировать не удалось' : ''}
          </span>
        </div>
      ) : (
        <div className="cq-panel" role="tabpanel" aria-label="Подробности">
          <dl className="cq-figures">
            <Row label="Маршрут" value={routeWords(readings.transport)} />
            <Row label="Транспорт" value={readings.transport ?? 'ещё не выбран'} />
            {readings.bufferMs !== null ? <Row label="Буфер приёма" value={bufferWords(readings.bufferMs, readings.bufferNeedMs)} /> : null}
            {detailPieces(readings.pathDetail).map((piece) => {
              const split = piece.indexOf(': ');
              return split > 0 ? <Row key={piece} label={piece.slice(0, split)} value={piece.slice(split + 2)} /> : <Row key={piece} label="" value={piece} />;
            })}
            {cameraNote !== null ? <Row label="Отправка камеры" value={cameraNote} /> : null}
            {join ? <Row label="Заход в канал" value={join} /> : null}
          </dl>
        </div>
      )}
      {steady && readings.bufferSwollen ? (
        <div className="cq-reset">
          <p>{readings.bufferResetBusy ? 'Обновляем приём звука…' : `Обновление приёма ненадолго прервёт звук. Выходить из звонка не нужно.${path === 'обход' ? ' Маршрут подключения не изменится.' : ''}`}</p>
          <button type="button" disabled={readings.bufferResetBusy} aria-busy={readings.bufferResetBusy} onClick={() => void useVoice.getState().resetBuffer()}>
            Сбросить буфер
          </button>
        </div>
      ) : null}
    </div>,
    document.body,
  );
}
