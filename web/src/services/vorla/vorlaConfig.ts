// The sibling music service's configuration as the signed-in user's record gives it: the origins of
// its site and API and this device's binding id, and which API origins the page may call.
import { create } from 'zustand';
import { VORLA_API_ORIGIN } from '../../shared/musicCards';

export interface VorlaConfig {
  api: string;
  site: string;
  device: string;
}

const DEVICE_ID = /^[A-Za-z0-9_-]{43}$/;
const LOOPBACK = /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/;

/** A string that is exactly its own URL origin, over https (http only for this machine). */
export function isVorlaOrigin(value: unknown): value is string {
  if (typeof value !== 'string' || value.length > 200) return false;
  try {
    const url = new URL(value);
    if (url.origin !== value) return false;
    return url.protocol === 'https:' || (url.protocol === 'http:' && (url.hostname === 'localhost' || LOOPBACK.test(url.hostname)));
  } catch {
    return false;
  }
}

interface ConfigState {
  config: VorlaConfig | null;
  apiOrigins: readonly string[];
}
export const useVorlaConfig = create<ConfigState>(() => ({ config: null, apiOrigins: [VORLA_API_ORIGIN] }));

/** Reads the user record's `vorla` field; subscribers hear of every change. */
export function applyVorlaConfig(value: unknown): void {
  const raw = (value ?? {}) as Record<string, unknown>;
  let config: VorlaConfig | null = null;
  let extra: string | null = null;
  const origins = (raw.origins ?? {}) as Record<string, unknown>;
  if (isVorlaOrigin(origins.api) && isVorlaOrigin(origins.site) && raw.deviceBinding === 1 && typeof raw.device === 'string' && DEVICE_ID.test(raw.device)) {
    config = Object.freeze({ api: origins.api, site: origins.site, device: raw.device });
    extra = origins.api;
  } else if (isVorlaOrigin(raw.api) && isVorlaOrigin(raw.site)) extra = raw.api;
  const apiOrigins = extra && extra !== VORLA_API_ORIGIN ? [VORLA_API_ORIGIN, extra] : [VORLA_API_ORIGIN];
  const now = useVorlaConfig.getState();
  if (JSON.stringify(now.config) === JSON.stringify(config) && now.apiOrigins.join() === apiOrigins.join()) return;
  useVorlaConfig.setState({ config, apiOrigins });
}

export const vorlaConfig = (): VorlaConfig | null => useVorlaConfig.getState().config;
