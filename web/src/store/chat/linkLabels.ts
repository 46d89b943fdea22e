// The short form of a link in previews: its host and first path segment.
import { linkHref } from '../../shared/text';

// A lower-case dotted host (not a number, not punycode), no port or credentials, and path segments of
// characters the address parser keeps as they are: its label can be read straight off the text.
// Every other address goes through the parser, which is several times slower on every toast.
const PLAIN_LINK = /^(?:https?:\/\/)?([a-z0-9-]+(?:\.[a-z0-9-]+)*\.[a-z][a-z0-9-]*)((?:\/[A-Za-z0-9._~!$&'()*+,;=:@%-]+)*)\/?(?:[?#]\S*)?$/;

const shortForm = (host: string, segments: readonly string[]): string =>
  `${host.replace(/^www\./, '')}${segments.length > 0 ? `/${segments[0]}${segments.length > 1 ? '…' : ''}` : ''}`;

export function plainLinkLabel(bare: string): string | null {
  const match = PLAIN_LINK.exec(bare);
  if (!match || /(?:^|\.)xn--/.test(match[1])) return null;
  const segments = match[2] === '' ? [] : match[2].slice(1).split('/');
  // The parser resolves dot segments, written plainly or escaped.
  if (segments.some((segment) => /^(?:\.|%2e){1,2}$/i.test(segment))) return null;
  return shortForm(match[1], segments);
}

export function parsedLinkLabel(bare: string): string | null {
  try {
    const url = new URL(linkHref(bare));
    return shortForm(url.hostname, url.pathname.split('/').filter((segment) => segment !== ''));
  } catch {
    return null;
  }
}

/** The short form of a link: its host and first path segment. */
export function linkLabel(link: string): string | null {
  const trail = /[*_~|]+$/.exec(link)?.[0] ?? '';
  const bare = trail ? link.slice(0, -trail.length) : link;
  const label = plainLinkLabel(bare) ?? parsedLinkLabel(bare);
  return label === null ? null : `🔗 ${label}${trail}`;
}
