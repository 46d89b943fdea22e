// "Входная чувствительность": the gate's input level on frames at least 33 ms apart, its falling
// peak, the threshold mark, and whether the voice goes on air now.
import { useRef } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useFrameTicks } from '../../../kit/useFrameTicks';
import { useVoice } from '../../../store/voice';
import { airThreshold, heldPeak, levelDb, scalePlace, SCALE_HIGH_DB, SCALE_LOW_DB } from './sensitivity';

const FRAME_GAP_MS = 33;

export function SensitivityMeter() {
  const gate = useVoice(useShallow((state) => ({ gateOn: state.gateOn, gateAuto: state.gateAuto, gateThreshold: state.gateThreshold, micFloorDb: state.micFloorDb })));
  const threshold = airThreshold(gate);
  const box = useRef<HTMLDivElement>(null);
  const peak = useRef(SCALE_LOW_DB);
  useFrameTicks(FRAME_GAP_MS, () => {
    const element = box.current;
    if (!element) return;
    const db = levelDb(useVoice.getState().micGateLevel());
    peak.current = heldPeak(peak.current, db);
    element.style.setProperty('--level', String(scalePlace(db)));
    element.style.setProperty('--peak', String(scalePlace(peak.current)));
    element.toggleAttribute('data-в-эфир', threshold !== null && db >= threshold);
    element.setAttribute('aria-valuenow', String(Math.round(db)));
  });
  return (
    <div className="quick-audio-range">
      <span>Входная чувствительность</span>
      <div
        ref={box}
        className="quick-audio-meter"
        role="meter"
        aria-label="Входная чувствительность"
        aria-valuemin={SCALE_LOW_DB}
        aria-valuemax={SCALE_HIGH_DB}
        aria-valuenow={SCALE_LOW_DB}
        style={threshold === null ? undefined : { ['--threshold' as string]: scalePlace(threshold) }}
      >
        {threshold === null ? null : <span className="quick-audio-threshold" aria-hidden="true" />}
      </div>
    </div>
  );
}
