// The short form of a link in previews: its host and first path segment.
import { linkHref } from '../../shared/text';

// A lower-case dotted host (not a number, not punycode), no port or credentials, and path segments of
// characters the address parser keeps as they are: its label can be read straight off the text.
// Every other address goes through the parser, which is several times slower on every toast.
const PLAIN_LINK = /^(?:https?:\/\/)?([a-z0-9-]+(?:\.[a-z0-9-]+)*\.[a-z][a-z0-9-]*)((?:\/[A-Za-z0-9._~!$&'()*+,;=:@%-]+)*)\/?(?:[?#]\S*)?$/;

const shortForm = (host: string, first: string | undefined, more: boolean): string =>
  (host.startsWith('www.') ? host.slice(4) : host) + (first === undefined ? '' : `/${first}${more ? '…' : ''}`);

// The path is empty or slash-led segments, none empty; read without splitting it, which cost more
// than the rest of the reading.
export function plainLinkLabel(bare: string): string | null {
  const match = PLAIN_LINK.exec(bare);
  if (!match || (match[1].includes('xn--') && /(?:^|\.)xn--/.test(match[1]))) return null;
  const path = match[2];
  // The parser resolves dot segments, written plainly or escaped.
  if (/\/(?:\.|%2e){1,2}(?=\/|$)/i.test(path)) return null;
  if (path === '') return shortForm(match[1], undefined, false);
  const second = path.indexOf('/', 1);
  return shortForm(match[1], second < 0 ? path.slice(1) : path.slice(1, second), second >= 0);
}

export function parsedLinkLabel(bare: string): string | null {
  try {
    const url = new URL(linkHref(bare));
    const segments = url.pathname.split('/').filter((segment) => segment !== '');
    return shortForm(url.hostname, segments[0], segments.length > 1);
  } catch {
    return null;
  }
}

/** The short form of a link: its host and first path segment. */
export function linkLabel(link: string): string | null {
  // Most links end in no markup, which the last character tells.
  const trail = '*_~|'.includes(link.slice(-1)) ? (/[*_~|]+$/.exec(link)?.[0] ?? '') : '';
  const bare = trail ? link.slice(0, -trail.length) : link;
  const label = plainLinkLabel(bare) ?? parsedLinkLabel(bare);
  return label === null ? null : `🔗 ${label}${trail}`;
}
