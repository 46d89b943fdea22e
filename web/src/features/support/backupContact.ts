// The service's backup contact in a messenger: configuration the page is served with, and no link
// at all while it is not configured.
const META = 'meta[name="quorin-support-contact"]';

/** The configured https address, or null. */
export function backupContact(): string | null {
  const value = typeof document === 'undefined' ? null : document.querySelector(META)?.getAttribute('content');
  if (!value || value.length > 300) return null;
  try {
    const url = new URL(value);
    return url.protocol === 'https:' && !url.username && !url.password ? url.toString() : null;
  } catch {
    return null;
  }
}
