import { BRAND_OUTLINE, BRAND_SIDES, BRAND_WAVE } from './brandMarkShape';

/** The brand mark; only a splash sets `waving`, so the endless wave never runs behind a screen of use. */
export function BrandMark({ size = 64, waving = false, paused = false }: { size?: number; waving?: boolean; paused?: boolean }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 64 64"
      fill="none"
      aria-hidden="true"
      className="brand-mark"
      data-waving={waving ? '1' : undefined}
      data-paused={paused ? '1' : undefined}
    >
      <path d={BRAND_OUTLINE} stroke="currentColor" strokeWidth="3" strokeLinejoin="round" />
      {BRAND_SIDES.map((side) => (
        <rect key={side.x} {...side} fill="currentColor" />
      ))}
      <g className="brand-wave">
        {BRAND_WAVE.map((wave) => (
          <rect key={wave.x} {...wave} />
        ))}
      </g>
    </svg>
  );
}
