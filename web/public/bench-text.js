// Text shapes the bench logs share, kept apart from the page so the reports can be built in Node.

/** "── name ─────…" filled to `width` columns. */
export const rule = (name, width = 46) => `── ${name} ${'─'.repeat(Math.max(1, width - name.length - 4))}`;

/** One log line: its text and, when it has one, its class ("ok", "bad" or "warn"). */
export const line = (message, kind) => ({ message: String(message), kind });

export const padStart = (value, width) => String(value).padStart(width);

/** The middle of the sorted values; the mean of the middle two for an even count; NaN for none. */
export function median(values) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Largest minus smallest; 0 for fewer than two values. */
export const spread = (values) => (values.length < 2 ? 0 : Math.max(...values) - Math.min(...values));

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
