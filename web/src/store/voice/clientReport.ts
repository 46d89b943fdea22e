// Reports of what went wrong on this device, each kind once per page; failures are nobody's business.
import { запрос } from '../../services/api/apiClient';

const sent = new Set<string>();

function engineOf(agent: string): string {
  if (/firefox\//i.test(agent)) return 'firefox';
  if (/chrome\/|chromium\/|edg\//i.test(agent)) return 'chromium';
  if (/applewebkit\//i.test(agent)) return 'webkit';
  return 'unknown';
}

function platformOf(agent: string): string {
  if (/android/i.test(agent)) return 'android';
  if (/iphone|ipad|ipod/i.test(agent)) return 'ios';
  if (/windows/i.test(agent)) return 'win';
  if (/macintosh|mac os x/i.test(agent)) return 'mac';
  if (/linux|x11|cros/i.test(agent)) return 'linux';
  return 'unknown';
}

export function sendClientReport(kind: string): void {
  if (sent.has(kind)) return;
  sent.add(kind);
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent;
  void запрос('/api/client-report', { method: 'POST', body: JSON.stringify({ вид: kind, kind, engine: engineOf(agent), platform: platformOf(agent) }) });
}
