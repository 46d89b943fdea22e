// The thread glyph: a branch leaving the line of the channel.
export function ЗнакВетки({ size = 20 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M6 3v12a6 6 0 0 0 6 6h6M6 9h6a6 6 0 0 1 6 6" />
    </svg>
  );
}
