// A service picture drawn as a CSS background: resolved against the service's origin (the page in the
// program is not served from it) and quoted so that no address can break out of the url().
import { resolveApiUrl } from '../services/api/serviceOrigins';

export const cssPictureUrl = (address: string): string =>
  `url("${resolveApiUrl(address).replace(/[\\"\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}")`;
