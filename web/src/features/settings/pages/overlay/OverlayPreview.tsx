// A mock game screen with the overlay drawn on it at the preview's scale, and the spots a click
// moves the chosen part to.
import { useLayoutEffect, useRef, useState } from 'react';
import type { OverlayDisplay } from '../../../../services/desktop/overlayDisplay';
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

function Voice({ display }: { display: OverlayDisplay }) {
  if (display.rows.length === 0) return null;
  return (
    <div className={`ovp-voice ${display.onlySpeaking ? 'capsule' : 'list'}`} data-at={display.voiceCorner}>
      {display.rows.map((row) => (
        <span key={row.id} className="ovp-row" data-speaking={row.speaking || undefined}>
          <i aria-hidden="true">{row.name.slice(0, 1)}</i>
          {display.onlySpeaking ? null : row.name}
        </span>
      ))}
      {!display.onlySpeaking && display.hiddenRows > 0 ? <span className="ovp-more">ещё {display.hiddenRows} в канале</span> : null}
    </div>
  );
}

function Cards({ display }: { display: OverlayDisplay }) {
  if (display.cards.length === 0) return null;
  return (
    <div className="ovp-cards" data-at={display.toastCorner} data-beside={display.rows.length > 0 && display.toastCorner === display.voiceCorner ? '' : undefined}>
      {display.cards.map((card) => (
        <span key={card.id} className="ovp-card" data-kind={card.kind}>
          <b>{card.from}</b>
          {card.text}
        </span>
      ))}
    </div>
  );
}

export function OverlayPreview(props: { display: OverlayDisplay | null; spots: readonly OverlayPosition[]; current: OverlayPosition; onSpot: (spot: OverlayPosition) => void }) {
  const { display, spots, current, onSpot } = props;
  const { ref, scale } = useScale();
  return (
    <div className="ovp-frame" ref={ref}>
      <div className="ovp-game" style={{ ['--ovp-scale' as string]: scale }} aria-hidden="true">
        <span className="ovp-radar" />
        <span className="ovp-feed">
          <i>Nova » Kestrel</i>
          <i>Rook » Vega</i>
        </span>
        <span className="ovp-health">100</span>
        <span className="ovp-ammo">30 / 90</span>
        <span className="ovp-cross" />
        {display ? (
          <div className="ovp-layer" data-theme={display.theme} style={{ ['--ovp-plate' as string]: display.opacity }}>
            <Voice display={display} />
            <Cards display={display} />
          </div>
        ) : null}
      </div>
      {display ? null : <p className="ovp-off">Оверлей выключен — в игре ничего не появится</p>}
      <div className="ovp-spots">
        {spots.map((spot) => (
          <button key={spot} type="button" className="ovp-spot" data-at={spot} aria-pressed={spot === current} aria-label={POSITION_NAMES[spot]} onClick={() => onSpot(spot)} />
        ))}
      </div>
    </div>
  );
}
