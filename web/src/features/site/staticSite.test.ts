import { describe, expect, it } from 'vitest';
import { robotsTxt } from './crawlerFiles';
import { buildSiteFiles } from './staticSite';
import { CANONICAL_PATHS, PAGE_META } from './pageMeta';
import { SITE_ORIGIN } from './siteSettings';
import { BENCH_PAGES } from './benchPages';

const INDEX = [
  '<!doctype html><html><head>',
  '<meta name="robots" content="noindex,follow" /><title>x</title><meta name="description" content="x" />',
  '<link rel="icon" href="/favicon.ico" /><meta property="og:url" content="https://old/" />',
  '<script type="application/ld+json">{}</script>',
  '</head><body><div id="root"></div><script src="/boot-guard.js"></script></body></html>',
].join('');

const files = await buildSiteFiles(INDEX);
const jsonLd = (html: string) => JSON.parse(/<script type="application\/ld\+json">([\s\S]*?)<\/script>/.exec(html)![1]) as { '@graph': Record<string, unknown>[] };

/** Whether a robots.txt rule (with "*" and a closing "$") matches a path. */
function matches(rule: string, path: string): boolean {
  const exact = rule.endsWith('$');
  const pattern = (exact ? rule.slice(0, -1) : rule).replace(/[.+?^${}()|[\]\\]/g, '\\$&').replaceAll('*', '.*');
  return new RegExp(`^${pattern}${exact ? '$' : ''}`).test(path);
}

describe('the static site', () => {
  it('the sitemap, the metadata table and the static files name the same paths', () => {
    const sitemap = [...files.get('sitemap.xml')!.matchAll(/<loc>([^<]+)<\/loc>/g)].map((match) => match[1]);
    expect(sitemap).toEqual(CANONICAL_PATHS.map((path) => SITE_ORIGIN + path));
    expect(CANONICAL_PATHS.slice(1).sort()).toEqual(Object.keys(PAGE_META).sort());
    for (const path of CANONICAL_PATHS) {
      const html = files.get(path === '/' ? 'home.html' : `${path.slice(1)}.html`);
      expect(html, path).toBeDefined();
      expect(html).toContain(`<link rel="canonical" href="${SITE_ORIGIN}${path}" />`);
      expect(html).toContain('<meta name="robots" content="index,follow,max-image-preview:large" />');
      expect(html!.match(/<title>/g)).toHaveLength(1);
      expect(html!.match(/application\/ld\+json/g)).toHaveLength(1);
      expect(html).toContain('<div id="qz-static">');
    }
    expect(files.size).toBe(CANONICAL_PATHS.length + 5 + BENCH_PAGES.length);
  });

  it('the application document stays out of the index and carries no static copy', () => {
    const index = files.get('index.html')!;
    expect(index).toContain('<meta name="robots" content="noindex,follow" />');
    expect(index).not.toContain('rel="canonical"');
    expect(index).not.toContain('qz-static');
    expect(index).toContain(`<meta property="og:url" content="${SITE_ORIGIN}/" />`);
  });

  it('a game page carries its breadcrumb in parseable structured data and its text in the static copy', () => {
    const html = files.get('golosovoy-chat-dlya-cs2.html')!;
    const graph = jsonLd(html)['@graph'];
    const crumbs = graph.find((node) => node['@type'] === 'BreadcrumbList') as { itemListElement: { name: string; item: string; position: number }[] };
    expect(crumbs.itemListElement.map((item) => item.name)).toEqual(['QUORIN', 'Голосовой чат для игр', 'CS2']);
    expect(crumbs.itemListElement.map((item) => item.item)).toEqual([`${SITE_ORIGIN}/`, `${SITE_ORIGIN}/golosovoy-chat-dlya-igr`, `${SITE_ORIGIN}/golosovoy-chat-dlya-cs2`]);
    expect(graph.map((node) => node['@type'])).toEqual(['Organization', 'WebSite', 'SoftwareApplication', 'WebPage', 'FAQPage', 'BreadcrumbList']);
    const copy = html.slice(html.indexOf('<div id="qz-static">'));
    expect(copy).toContain('Рация по клавише');
    expect(copy).toContain(`© ${new Date().getFullYear()}`);
  });

  it('the home page lists the landing questions; a legal page has no questions block', () => {
    const home = jsonLd(files.get('home.html')!)['@graph'];
    expect((home.find((node) => node['@type'] === 'FAQPage') as { mainEntity: unknown[] }).mainEntity).toHaveLength(7);
    expect(jsonLd(files.get('terms.html')!)['@graph'].some((node) => node['@type'] === 'FAQPage')).toBe(false);
  });

  it('every diagnostic page matches a disallow rule; no public page does', () => {
    const rules = robotsTxt()
      .split('\n')
      .filter((line) => line.startsWith('Disallow: '))
      .map((line) => line.slice('Disallow: '.length));
    const closed = (path: string) => rules.some((rule) => matches(rule, path));
    for (const bench of ['/aec-probe.html', '/agc-probe.html', '/gate-probe.html', '/clicks-probe.html', '/opus-probe.html', '/dtx-probe.html', '/audio-probe.html', '/df-probe.html', '/denoise-compare.html', '/df-diag.html', '/engine-cpu.html']) {
      expect(closed(bench), bench).toBe(true);
    }
    for (const page of BENCH_PAGES) expect(closed(`/${page.file}`), page.file).toBe(true);
    for (const path of CANONICAL_PATHS) expect(closed(path), path).toBe(false);
    expect(closed('/invite/abc')).toBe(false);
  });

  it('a bench page is its question, kept from crawlers, and runs only script files', () => {
    for (const page of BENCH_PAGES) {
      const html = files.get(page.file)!;
      expect(html, page.file).toContain(`<title>quoval · ${page.question}</title>`);
      expect(html, page.file).toMatch(/<meta name="robots" content="noindex, ?nofollow" \/>/);
      const scripts = [...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)];
      expect(scripts.map(([, attributes, body]) => [/ src="\/[\w-]+\.js"/.test(attributes), body]), page.file).toEqual([[true, '']]);
    }
  });

  it('the manifest is the installed app a standalone window keeps', () => {
    const manifest = JSON.parse(files.get('manifest.webmanifest')!) as { display: string; icons: { type: string }[] };
    expect(manifest.display).toBe('standalone');
    expect(manifest.icons.every((icon) => icon.type === 'image/png')).toBe(true);
  });
});
