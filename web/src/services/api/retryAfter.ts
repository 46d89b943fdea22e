// How long the service asks the page to wait, from its "retry-after" header.
export function срокОтвета(response: Pick<Response, 'headers'>): number {
  const value = response.headers.get('retry-after');
  if (value === null) return 0;
  const trimmed = value.trim();
  if (/^\d+(\.\d+)?$/.test(trimmed)) {
    const seconds = Number(trimmed);
    return seconds > 0 ? Math.round(seconds * 1000) : 0;
  }
  const when = Date.parse(trimmed);
  if (!Number.isFinite(when) || !/[a-z]/i.test(trimmed)) return 0;
  return Math.max(0, when - Date.now());
}
