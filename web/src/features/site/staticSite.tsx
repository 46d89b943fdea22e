// The files the build writes beside the bundle: one HTML file per indexable page with its head,
// structured data and a static copy rendered from the same components, and the crawler files.
import { renderToStaticMarkup } from 'react-dom/server';
import { GUIDE_PATHS, guidePath, type GuidePath } from '../../services/router/publicPaths';
import { BENCH_PAGES, benchPageHtml } from './benchPages';
import { robotsTxt, llmsTxt, sitemapXml, staticFileOf, webManifest } from './crawlerFiles';
import { loadGuide } from './guideModules';
import type { GuideRecord } from './guideRecord';
import { CANONICAL_PATHS, metaOf, ROBOTS_INDEX, ROBOTS_NOINDEX } from './pageMeta';
import { loadPublicPage } from './publicPageOf';
import { SITE_ORIGIN, SITE_VERIFICATION } from './siteSettings';
import { structuredData } from './structuredData';

const escapeHtml = (text: string): string => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
// Inside a script element only "</" could end it early.
const scriptJson = (value: object): string => JSON.stringify(value).replace(/</g, '\\u003c');

const IMAGE_ALT = 'QUORIN — голосовой чат для друзей и команд';

/** The head tags the build owns; the rest of the document's head stays as the application has it. */
function pageHead(path: string, indexable: boolean, guide: GuideRecord | null): string {
  const meta = metaOf(path);
  const url = SITE_ORIGIN + meta.canonicalPath;
  const image = `${SITE_ORIGIN}/og.png`;
  const named = (name: string, content: string) => `<meta name="${name}" content="${escapeHtml(content)}" />`;
  const property = (name: string, content: string) => `<meta property="${name}" content="${escapeHtml(content)}" />`;
  return [
    named('robots', indexable ? ROBOTS_INDEX : ROBOTS_NOINDEX),
    `<title>${escapeHtml(meta.title)}</title>`,
    named('description', meta.description),
    ...(indexable ? [`<link rel="canonical" href="${escapeHtml(url)}" />`] : []),
    named('apple-mobile-web-app-title', 'QUORIN'),
    property('og:type', 'website'),
    property('og:site_name', 'QUORIN'),
    property('og:locale', 'ru_RU'),
    property('og:title', meta.title),
    property('og:description', meta.description),
    property('og:url', url),
    property('og:image', image),
    property('og:image:width', '1200'),
    property('og:image:height', '630'),
    property('og:image:alt', IMAGE_ALT),
    named('twitter:card', 'summary_large_image'),
    named('twitter:title', meta.title),
    named('twitter:description', meta.description),
    named('twitter:image', image),
    named('twitter:image:alt', IMAGE_ALT),
    `<script type="application/ld+json">${scriptJson(structuredData(path, guide))}</script>`,
  ].join('\n    ');
}

const OWNED_HEAD = [
  /\s*<meta name="(?:robots|description|twitter:[\w:]+|apple-mobile-web-app-title)"[^>]*>/g,
  /\s*<meta property="og:[\w:]+"[^>]*>/g,
  /\s*<title>[^<]*<\/title>/g,
  /\s*<link rel="canonical"[^>]*>/g,
  /\s*<script type="application\/ld\+json">[\s\S]*?<\/script>/g,
];

/** The application's document with the build's head for `path`, and the static copy when given. */
export function documentFor(indexHtml: string, path: string, indexable: boolean, guide: GuideRecord | null, copy: string | null): string {
  let html = OWNED_HEAD.reduce((text, pattern) => text.replace(pattern, ''), indexHtml);
  const anchor = /<link rel="icon"/.exec(html);
  if (!anchor) throw new Error('index.html: no icon link to put the page head before');
  html = `${html.slice(0, anchor.index)}${pageHead(path, indexable, guide)}\n    ${html.slice(anchor.index)}`;
  // Without scripts nothing takes the splash down; the static copy is what such a reader gets.
  if (copy !== null) html = html.replace('</body>', `  <noscript><style nonce="__QUORIN_STYLE_NONCE__">#boot{display:none}</style></noscript>\n    <div id="qz-static">${copy}</div>\n  </body>`);
  return html;
}

export async function loadAllGuides(): Promise<Map<GuidePath, GuideRecord>> {
  return new Map(await Promise.all(GUIDE_PATHS.map(async (path) => [path, await loadGuide(path)] as const)));
}

/** File name (relative to the web root) → content. */
export async function buildSiteFiles(indexHtml: string): Promise<Map<string, string>> {
  const guides = await loadAllGuides();
  const files = new Map<string, string>();
  files.set('index.html', documentFor(indexHtml, '/', false, null, null));
  for (const path of CANONICAL_PATHS) {
    const { Page, props } = await loadPublicPage(path);
    const guide = guides.get(guidePath(path) as GuidePath) ?? null;
    files.set(staticFileOf(path), documentFor(indexHtml, path, true, guide, renderToStaticMarkup(<Page {...props} />)));
  }
  for (const page of BENCH_PAGES) files.set(page.file, benchPageHtml(page));
  files.set('robots.txt', robotsTxt());
  files.set('sitemap.xml', sitemapXml(guides));
  files.set('llms.txt', llmsTxt());
  files.set('manifest.webmanifest', webManifest());
  if (SITE_VERIFICATION) files.set(`${SITE_VERIFICATION}.txt`, SITE_VERIFICATION);
  return files;
}
