// The uplink the last share saw, kept on the device for the next share's first guess.
import { engineMemories } from '../engineSettings';

const MIN_BITS = 250_000;
const MAX_BITS = 200_000_000;
const NARROW_MAX_BITS = 2_999_000;

/** The remembered uplink in bit/s, or null when none counts. */
export function rememberedUplink(now = Date.now()): number | null {
  const kbit = Number(engineMemories.uplinkKbit.read());
  const at = Number(engineMemories.uplinkAt.read());
  const bits = kbit * 1000;
  if (!Number.isFinite(bits) || bits < MIN_BITS || bits > MAX_BITS) return null;
  if (!(at > 0) || at > now) return null;
  return bits;
}

/** Stores the share's best uplink; while narrow it is kept below the wide threshold. */
export function запомнитьКанал(bits: number | null, narrow: boolean, now = Date.now()): void {
  if (bits === null || !Number.isFinite(bits)) return;
  const kept = narrow ? Math.min(NARROW_MAX_BITS, Math.max(MIN_BITS, bits)) : bits;
  // Storage may be full or closed; the next share then guesses again.
  if (engineMemories.uplinkKbit.write(String(Math.round(kept / 1000)))) engineMemories.uplinkAt.write(String(now));
}
