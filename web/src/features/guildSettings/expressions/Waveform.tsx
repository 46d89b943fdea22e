// The decoded file drawn as one bar a column, with the selected clip over it; dragging the clip
// moves it whole, its length kept inside the file.
import { useMemo, useRef, type PointerEvent } from 'react';
import { moveWhole, waveformPeaks, type Selection } from './soundSelection';

const COLUMNS = 240;
const HEIGHT = 56;

export function Waveform({ buffer, selection, onMove }: { buffer: AudioBuffer; selection: Selection; onMove: (next: Selection) => void }) {
  const peaks = useMemo(() => waveformPeaks(buffer.getChannelData(0), COLUMNS), [buffer]);
  const lengthMs = (buffer.length / buffer.sampleRate) * 1000;
  const drag = useRef<{ x: number; startMs: number; width: number } | null>(null);
  const path = Array.from(peaks, (peak, column) => {
    const half = Math.max(0.5, peak * (HEIGHT / 2));
    return `M${column + 0.5} ${HEIGHT / 2 - half}V${HEIGHT / 2 + half}`;
  }).join('');
  const left = (selection.startMs / lengthMs) * COLUMNS;
  const width = ((selection.endMs - selection.startMs) / lengthMs) * COLUMNS;

  const down = (event: PointerEvent<SVGRectElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { x: event.clientX, startMs: selection.startMs, width: event.currentTarget.ownerSVGElement?.getBoundingClientRect().width ?? COLUMNS };
  };
  const move = (event: PointerEvent<SVGRectElement>) => {
    const start = drag.current;
    if (!start) return;
    const shiftMs = ((event.clientX - start.x) / start.width) * lengthMs;
    onMove(moveWhole(selection, Math.round((start.startMs + shiftMs) / 10) * 10, lengthMs));
  };
  return (
    <svg className="ex-wave" viewBox={`0 0 ${COLUMNS} ${HEIGHT}`} preserveAspectRatio="none" role="img" aria-label="Волна звука с выбранным отрывком">
      <path d={path} className="ex-wave-line" />
      <rect className="ex-wave-clip" x={left} y={0} width={width} height={HEIGHT} onPointerDown={down} onPointerMove={move} onPointerUp={() => (drag.current = null)} />
    </svg>
  );
}
