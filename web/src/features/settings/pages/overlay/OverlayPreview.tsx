// A mock game screen with the overlay drawn on it at the preview's scale, and the spots a click
// moves the chosen part to.
import { useLayoutEffect, useRef, useState } from 'react';
import type { OverlayDisplay } from '../../../../services/desktop/overlayDisplay';
import { OverlayLayer } from '../../../overlay';
import { POSITION_NAMES, type OverlayPosition } from '../../../../services/desktop/overlaySettings';

const GAME_WIDTH = 1280;
const UNMEASURED_SCALE = 0.4;

function useScale() {
  const ref = useRef<HTMLDivElement>(null);
  const [scale, setScale] = useState(UNMEASURED_SCALE);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => element.clientWidth > 0 && setScale(element.clientWidth / GAME_WIDTH));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { ref, scale };
}

export function OverlayPreview(props: { display: OverlayDisplay | null; spots: readonly OverlayPosition[]; current: OverlayPosition; onSpot: (spot: OverlayPosition) => void }) {
  const { display, spots, current, onSpot } = props;
  const { ref, scale } = useScale();
  return (
    <div className="ovp-wrap">
      <div className="ovp-frame" ref={ref}>
        <div className="ovp-game" style={{ ['--ovp-scale' as string]: scale }} aria-hidden="true">
          <span className="ovp-radar" />
          <span className="ovp-feed">
            <i>Сокол » Ворон</i>
            <i>Ладья » Вега</i>
          </span>
          <span className="ovp-health">100</span>
          <span className="ovp-ammo">30 / 90</span>
          <span className="ovp-cross" />
          {display ? <OverlayLayer display={display} /> : null}
        </div>
        {display ? null : <p className="ovp-off">Оверлей выключен — в игре ничего не появится</p>}
      </div>
      {/* The spots sit on a band around the picture, so they never cover what the overlay draws. */}
      <div className="ovp-spots">
        {spots.map((spot) => (
          <button key={spot} type="button" className="ovp-spot" data-at={spot} aria-pressed={spot === current} aria-label={POSITION_NAMES[spot]} onClick={() => onSpot(spot)} />
        ))}
      </div>
    </div>
  );
}
