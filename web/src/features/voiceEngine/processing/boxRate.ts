// Whether the box path can bring a capture's rate to 48 kHz: an integer rate from 8 to 384 kHz
// whose ratio to 48 kHz needs at most 1024 phases.

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

export function rateConvertible(rate: unknown): boolean {
  if (typeof rate !== 'number' || !Number.isInteger(rate) || rate < 8_000 || rate > 384_000) return false;
  return 48_000 / gcd(rate, 48_000) <= 1024;
}
