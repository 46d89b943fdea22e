import { describe, expect, it } from 'vitest';
import { linkLabel, parsedLinkLabel, plainLinkLabel } from './linkLabels';

// The quick reading must never disagree with the address parser: it either gives the parser's
// label or leaves the address to it.
const ADDRESSES = [
  'https://example.com',
  'https://example.com/',
  'https://www.example.com/a/b/c',
  'http://sub.example.ru/путь/дальше',
  'https://example.com/a/',
  'https://example.com/a/b/',
  'https://example.com/a//b',
  'https://example.com/./a',
  'https://example.com/../a/b',
  'https://example.com/%2e%2E/a',
  'https://example.com/.%2e/a',
  'https://example.com/.../a',
  'https://example.com/a%20b/c',
  'https://example.com/a?x=1/2#y/z',
  'https://example.com#frag/x',
  'https://example.com:8443/a',
  'https://user:pw@example.com/a',
  'https://EXAMPLE.com/A',
  'HTTPS://example.com/a',
  'https://1.2.3.010/a',
  'https://0x7f.1/a',
  'https://xn--d1acufc.xn--p1ai/a',
  'https://a-b.example-site.org/x.html',
  'https://example.com\\a\\b',
  'https://exa mple.com',
  'www.example.com/a/b',
  'example.com/a',
  'https://localhost/a',
  "https://example.com/it's/(x)",
  'https://example.com/a|b',
];

describe('link labels', () => {
  it.each(ADDRESSES)('reads %s as the parser does', (address) => {
    const quick = plainLinkLabel(address);
    if (quick !== null) expect(quick).toBe(parsedLinkLabel(address));
  });

  it('reads the common shapes without the parser', () => {
    expect(plainLinkLabel('https://www.example.com/a/b/c')).toBe('example.com/a…');
    expect(plainLinkLabel('https://example.com/a?x=1')).toBe('example.com/a');
    expect(plainLinkLabel('https://example.com/../a')).toBeNull();
    expect(plainLinkLabel('https://EXAMPLE.com')).toBeNull();
  });

  it('keeps the markup that trails a link and refuses what is no address', () => {
    expect(linkLabel('https://example.com/a/b**')).toBe('🔗 example.com/a…**');
    expect(linkLabel('https://exa mple.com')).toBeNull();
  });
});
