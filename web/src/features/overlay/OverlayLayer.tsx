// The overlay as it is drawn over a game, in the real overlay window and in the settings preview
// alike: the voice list or speaking capsule, and the cards beside it.
import type { OverlayDisplay } from '../../services/desktop/overlayDisplay';
import './overlayLayer.css';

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
  if (display.cards.length === 0 && display.waiting === 0) return null;
  return (
    <div className="ovp-cards" data-at={display.toastCorner} data-beside={display.rows.length > 0 && display.toastCorner === display.voiceCorner ? '' : undefined}>
      {display.cards.map((card) => (
        <span key={card.id} className="ovp-card" data-kind={card.kind}>
          <b>{card.from}</b>
          {card.text}
        </span>
      ))}
      {display.waiting > 0 ? <span className="ovp-card ovp-waiting">Пока ты играл: {display.waiting}</span> : null}
    </div>
  );
}

export function OverlayLayer({ display }: { display: OverlayDisplay }) {
  return (
    <div className="ovp-layer" data-theme={display.theme} style={{ ['--ovp-plate' as string]: display.opacity }}>
      <Voice display={display} />
      <Cards display={display} />
    </div>
  );
}
