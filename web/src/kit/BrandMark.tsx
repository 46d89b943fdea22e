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
      <path
        d="M12 10h40a6 6 0 0 1 6 6v24a6 6 0 0 1-6 6H30l-12 9v-9h-6a6 6 0 0 1-6-6V16a6 6 0 0 1 6-6z"
        stroke="currentColor"
        strokeWidth="3"
        strokeLinejoin="round"
      />
      <rect x="1" y="20" width="3" height="12" rx="1.5" fill="currentColor" />
      <rect x="60" y="20" width="3" height="12" rx="1.5" fill="currentColor" />
      <g className="brand-wave">
        <rect x="17" y="24" width="4" height="8" rx="2" />
        <rect x="24" y="20" width="4" height="16" rx="2" />
        <rect x="31" y="16" width="4" height="24" rx="2" />
        <rect x="38" y="20" width="4" height="16" rx="2" />
        <rect x="45" y="24" width="4" height="8" rx="2" />
      </g>
    </svg>
  );
}
