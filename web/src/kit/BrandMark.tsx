import type { CSSProperties } from 'react';
import { BRAND_BAR_RADIUS, BRAND_BAR_WIDTH, BRAND_OUTLINE, BRAND_SIDES, BRAND_STROKE, BRAND_WAVE } from './brandMarkShape';

interface BrandMarkProps {
  size?: number;
  outline?: string;
  /** The wave's colour; a screen's stylesheet may set its own over it. */
  accent?: string;
  /** Only a splash sets it, so the endless wave never runs behind a screen of use. */
  waving?: boolean;
  paused?: boolean;
}

export function BrandMark({ size = 40, outline = 'currentColor', accent = 'var(--бренд)', waving = false, paused = false }: BrandMarkProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 100 100"
      fill="none"
      aria-hidden="true"
      className="brand-mark"
      data-waving={waving ? '1' : undefined}
      data-paused={paused ? '1' : undefined}
    >
      <path className="bm-case" d={BRAND_OUTLINE} stroke={outline} strokeWidth={BRAND_STROKE} strokeLinejoin="round" pathLength={100} />
      {BRAND_SIDES.map((d) => (
        <path key={d} className="bm-pad" d={d} fill={outline} />
      ))}
      <g className="bm-wave brand-wave">
        {BRAND_WAVE.map((bar) => (
          <rect
            key={bar.x}
            className="bm-bar"
            x={bar.x}
            y={bar.y}
            width={BRAND_BAR_WIDTH}
            height={bar.высота}
            rx={BRAND_BAR_RADIUS}
            fill={accent}
            style={{ '--i': bar.отЦентра } as CSSProperties}
          />
        ))}
      </g>
    </svg>
  );
}
