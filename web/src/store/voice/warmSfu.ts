// Opens the way to the media server ahead of a call: one request to the last room server address.
import { readText } from './storedSettings';

export const SFU_URL_KEY = 'quoval_sfu_url';

export function warmSfu(): void {
  const stored = readText(SFU_URL_KEY);
  if (!stored) return;
  const address = stored.replace(/^wss:/i, 'https:').replace(/^ws:/i, 'http:');
  try {
    fetch(address, { method: 'HEAD', mode: 'no-cors' }).catch(() => undefined);
  } catch {
    // An address fetch refuses outright warms nothing.
  }
}
