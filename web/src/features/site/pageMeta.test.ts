// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { applyPageMeta, CANONICAL_PATHS, DEFAULT_META, PAGE_META } from './pageMeta';
import { SITE_ORIGIN } from './siteSettings';
import { GUIDE_PATHS, LEGAL_PATHS } from '../../services/router/publicPaths';

const HEAD = ['robots', 'description', 'twitter:title', 'twitter:description']
  .map((name) => `<meta name="${name}" content="">`)
  .concat(['og:title', 'og:description', 'og:url'].map((property) => `<meta property="${property}" content="">`))
  .join('');

const meta = (selector: string) => document.head.querySelector(selector)?.getAttribute('content');

beforeEach(() => {
  document.head.innerHTML = HEAD;
});

describe('applyPageMeta', () => {
  it.each([
    ['/', DEFAULT_META.title, 'index,follow,max-image-preview:large', `${SITE_ORIGIN}/`],
    ['/download//', 'Скачать QUORIN для Windows — приложение и браузер', 'index,follow,max-image-preview:large', `${SITE_ORIGIN}/download`],
    ['/golosovoy-chat-dlya-cs2', 'Голосовой чат для CS2: рация поверх игры — QUORIN', 'index,follow,max-image-preview:large', `${SITE_ORIGIN}/golosovoy-chat-dlya-cs2`],
    ['/channels/@me', DEFAULT_META.title, 'noindex,follow', `${SITE_ORIGIN}/`],
    ['/download/extra', DEFAULT_META.title, 'noindex,follow', `${SITE_ORIGIN}/`],
  ])('%s', (path, title, robots, url) => {
    applyPageMeta(path);
    expect(document.title).toBe(title);
    expect(meta('meta[name="robots"]')).toBe(robots);
    expect(meta('meta[property="og:url"]')).toBe(url);
    const canonical = document.head.querySelectorAll<HTMLLinkElement>('link[rel="canonical"]');
    expect([...canonical].map((link) => link.href)).toEqual(robots === 'noindex,follow' ? [] : [url]);
  });

  it('an application path after a public one drops the canonical link and keeps the other heads', () => {
    applyPageMeta('/privacy');
    applyPageMeta('/privacy');
    expect(document.head.querySelectorAll('link[rel="canonical"]')).toHaveLength(1);
    applyPageMeta('/settings');
    expect(document.head.querySelector('link[rel="canonical"]')).toBeNull();
    expect(meta('meta[name="twitter:title"]')).toBe(DEFAULT_META.title);
    expect(meta('meta[name="description"]')).toBe(DEFAULT_META.description);
  });

  it('creates no meta element that the head lacks', () => {
    document.head.innerHTML = '';
    applyPageMeta('/terms');
    expect(document.head.querySelectorAll('meta')).toHaveLength(0);
  });
});

describe('the metadata table', () => {
  it('covers every public path but the landing, each description one sentence of 100 to 170 characters', () => {
    expect(Object.keys(PAGE_META).sort()).toEqual(['/download', '/pricing', ...Object.keys(LEGAL_PATHS), ...GUIDE_PATHS].sort());
    for (const entry of [DEFAULT_META, ...Object.values(PAGE_META)]) {
      expect(entry.description.length, entry.canonicalPath).toBeGreaterThanOrEqual(100);
      expect(entry.description.length, entry.canonicalPath).toBeLessThanOrEqual(170);
    }
    expect(CANONICAL_PATHS).toHaveLength(17);
  });
});
