// The compact health mark in the heads of the call views: a signal glyph, the round trip and the path
// mark; a press opens the quality popup, which holds the expanded call's chrome while it is open.
import { useEffect, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { rectOf, type Rect } from '../../kit/placement';
import { PanelGuard } from '../../kit/PanelGuard';
import { useVoice } from '../../store/voice';
import { CallQualityModal } from './chunks';
import { holdChrome } from './chromeIdle';
import { callStatusWords, combinedQuality, glyphLevel, pathMark, rttText } from './callQuality';
import { levelName } from './voiceBarText';

export function SignalGlyph({ level, size = 22 }: { level: 0 | 1 | 2 | 3; size?: number }) {
  return (
    <svg className="signal-glyph" data-level={level} width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      <circle cx="12" cy="19" r="2" fill="currentColor" />
      {[6, 10, 14].map((radius, index) => (
        <path key={radius} data-lit={index < level ? '' : undefined} d={`M ${12 - radius * 0.7} ${19 - radius * 0.7} A ${radius} ${radius} 0 0 1 ${12 + radius * 0.7} ${19 - radius * 0.7}`} fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
      ))}
    </svg>
  );
}

export function CallQualityEntry({ className = 'call-sig' }: { className?: string }) {
  const state = useVoice(useShallow((voice) => ({ connected: voice.connected, connecting: voice.connecting, reconnecting: voice.reconnecting, quality: voice.quality, rtt: voice.rtt, transport: voice.transport })));
  // The open popup's anchor.
  const [anchor, setAnchor] = useState<Rect | null>(null);
  const open = anchor !== null;
  useEffect(() => (open ? holdChrome() : undefined), [open]);
  if (!state.connected || state.reconnecting) return null;
  const level = combinedQuality(state.quality, state.rtt);
  const mark = pathMark(state.transport);
  const words = callStatusWords(state);
  return (
    <>
      <button
        type="button"
        className={className}
        aria-label="Качество связи"
        aria-description={words}
        aria-expanded={open}
        data-tip={open ? undefined : 'Качество связи'}
        data-q={levelName(level)}
        onClick={(event) => setAnchor(open ? null : rectOf(event.currentTarget))}
      >
        <SignalGlyph level={glyphLevel(level)} size={18} />
        {state.rtt !== null ? <span className="call-sig-rtt">{`${rttText(state.rtt)} мс`}</span> : null}
        {mark ? <span className="call-sig-path">{mark}</span> : null}
      </button>
      {anchor ? (
        <PanelGuard название="Качество звонка" тесно приЗакрытии={() => setAnchor(null)}>
          <CallQualityModal onClose={() => setAnchor(null)} anchor={anchor} />
        </PanelGuard>
      ) : null}
    </>
  );
}
