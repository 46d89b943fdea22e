// What crawlers and installers read without running a script: robots.txt, sitemap.xml, llms.txt
// and the web app manifest, all from the routing and metadata tables.
import type { GuidePath } from '../../services/router/publicPaths';
import { guideDate, type GuideRecord } from './guideRecord';
import { CANONICAL_PATHS, DEFAULT_META, metaOf } from './pageMeta';
import { SITE_ORIGIN } from './siteSettings';
import { GAME_LINKS, TOPIC_LINKS } from './siteLinks';

const HOME_LASTMOD = '2026-11-28';

export function robotsTxt(): string {
  return [
    '# Всё открыто, кроме служебных адресов и диагностических страниц.',
    'User-agent: *',
    'Allow: /',
    '# Запросы к сервису, вход и загрузки — не страницы.',
    'Disallow: /api/',
    'Disallow: /auth/',
    'Disallow: /uploads/',
    'Disallow: /ws',
    'Disallow: /audio-probe.html',
    '# Диагностические страницы звука: измерения, а не содержание.',
    'Disallow: /*-probe.html$',
    'Disallow: /denoise-compare.html$',
    'Disallow: /df-diag.html$',
    'Disallow: /engine-cpu.html$',
    '# Страницы приглашений не закрыты: их держит вне индекса собственная метка noindex и заголовок X-Robots-Tag,',
    '# а закрытую здесь страницу поисковик не прочтёт и карточку ссылки никто не построит.',
    `Sitemap: ${SITE_ORIGIN}/sitemap.xml`,
    '# Рекламные и счётные метки не делают новой страницы.',
    'Clean-param: utm_source&utm_medium&utm_campaign&utm_content&utm_term&yclid&gclid&fbclid',
    '',
  ].join('\n');
}

interface SitemapRow {
  path: string;
  lastmod: string | null;
  changefreq: 'weekly' | 'monthly';
  priority: string;
}

function sitemapRow(path: string, guides: ReadonlyMap<GuidePath, GuideRecord>): SitemapRow {
  if (path === '/') return { path, lastmod: HOME_LASTMOD, changefreq: 'weekly', priority: '1.0' };
  if (path === '/download') return { path, lastmod: null, changefreq: 'weekly', priority: '0.8' };
  const guide = guides.get(path as GuidePath);
  if (!guide) return { path, lastmod: null, changefreq: 'monthly', priority: '0.5' };
  const game = GAME_LINKS.some((link) => link.path === path);
  return { path, lastmod: guideDate(guide).iso, changefreq: 'monthly', priority: game ? '0.6' : '0.7' };
}

export function sitemapXml(guides: ReadonlyMap<GuidePath, GuideRecord>): string {
  const rows = CANONICAL_PATHS.map((path) => sitemapRow(path, guides));
  const urls = rows.map((row) =>
    [
      '  <url>',
      `    <loc>${SITE_ORIGIN}${row.path}</loc>`,
      ...(row.lastmod ? [`    <lastmod>${row.lastmod}</lastmod>`] : []),
      `    <changefreq>${row.changefreq}</changefreq>`,
      `    <priority>${row.priority}</priority>`,
      '  </url>',
    ].join('\n'),
  );
  return ['<?xml version="1.0" encoding="UTF-8"?>', '<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">', ...urls, '</urlset>', ''].join('\n');
}

const item = (path: string, note?: string) => `- [${metaOf(path).title}](${SITE_ORIGIN}${path === '/' ? '/' : path})${note ? `: ${note}` : ''}`;

export function llmsTxt(): string {
  const comparison = TOPIC_LINKS.slice(0, 3);
  return [
    '# QUORIN',
    '',
    '> QUORIN — голосовой и текстовый чат для друзей, игр и команд: серверы с каналами, личные сообщения, звонки и показ экрана. Работает в браузере и в приложении для Windows; качество голоса и показа экрана одинаковое у всех и не продаётся.',
    '',
    'Интерфейс на русском языке. Отдельных приложений для телефонов пока нет: на телефоне QUORIN открывается в браузере. Регистрация по почте или через Steam, без номера телефона.',
    '',
    '## Главное',
    '',
    item('/o-quorin', 'начните отсюда — возможности, лимиты и приватность'),
    item('/', DEFAULT_META.description),
    item('/download'),
    item('/pricing'),
    '',
    '## Если привычный чат не работает',
    '',
    ...comparison.map((link) => item(link.path)),
    '',
    '## Для игр и компаний',
    '',
    item('/golosovoy-chat-dlya-igr'),
    item('/server-dlya-druzey'),
    ...GAME_LINKS.map((link) => item(link.path)),
    '',
    '## Документы',
    '',
    item('/terms'),
    item('/privacy'),
    item('/community-guidelines'),
    '',
  ].join('\n');
}

export function webManifest(): string {
  const colour = '#171310';
  return `${JSON.stringify(
    {
      name: DEFAULT_META.title,
      short_name: 'QUORIN',
      description: 'Голосовой и текстовый чат для друзей, игр и команд с минимальной задержкой.',
      id: '/',
      start_url: '/',
      scope: '/',
      display: 'standalone',
      background_color: colour,
      theme_color: colour,
      lang: 'ru',
      icons: [
        { src: '/icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any' },
        { src: '/icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any' },
        { src: '/icon-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
      ],
    },
    null,
    2,
  )}\n`;
}

/** The static file of each indexable path: its last segment plus ".html", "home.html" for "/". */
export const staticFileOf = (path: string): string => (path === '/' ? 'home.html' : `${path.slice(1)}.html`);
