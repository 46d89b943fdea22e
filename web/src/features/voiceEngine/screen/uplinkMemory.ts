// The uplink the last share saw, kept in browser storage for the next share's first guess.
const KBIT_KEY = 'quoval.uplink.kbit';
const AT_KEY = 'quoval.uplink.at';
const MIN_BITS = 250_000;
const MAX_BITS = 200_000_000;
const NARROW_MAX_BITS = 2_999_000;

/** The remembered uplink in bit/s, or null when none counts. */
export function rememberedUplink(now = Date.now()): number | null {
  try {
    const kbit = Number(localStorage.getItem(KBIT_KEY));
    const at = Number(localStorage.getItem(AT_KEY));
    const bits = kbit * 1000;
    if (!Number.isFinite(bits) || bits < MIN_BITS || bits > MAX_BITS) return null;
    if (!(at > 0) || at > now) return null;
    return bits;
  } catch {
    return null;
  }
}

/** Stores the share's best uplink; while narrow it is kept below the wide threshold. */
export function запомнитьКанал(bits: number | null, narrow: boolean, now = Date.now()): void {
  if (bits === null || !Number.isFinite(bits)) return;
  const kept = narrow ? Math.min(NARROW_MAX_BITS, Math.max(MIN_BITS, bits)) : bits;
  try {
    localStorage.setItem(KBIT_KEY, String(Math.round(kept / 1000)));
    localStorage.setItem(AT_KEY, String(now));
  } catch {
    // Storage may be full or closed; the next share guesses again.
  }
}
