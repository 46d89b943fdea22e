// A small stand-in of the outside GIF service, under "/gif-service/api/v1": trending, search,
// categories and share reports for the one key it issues, and the media files of its GIFs, which it
// draws itself (stills as PNG; the videos are left out, so pages fall back to the stills). Tests can
// hold its answers, make its second page repeat the first, and read the share reports.
import { readJson, send } from '../http.js';
import { colourOf, drawPng } from '../pictures.js';

export const GIF_BASE_PATH = '/gif-service/api/v1';
export const GIF_KEY = 'stand-gif-key';
const MEDIA = '/gif-service/media/';
const WORDS = ['кот', 'пёс', 'ура', 'танец', 'смех', 'привет', 'спасибо', 'грусть', 'огонь', 'вау'];
const SHAPES = [[200, 150], [200, 260], [200, 200], [200, 120], [200, 320]];
const CATEGORIES = [['Котики', 'кот'], ['Радость', 'ура'], ['Танцы', 'танец'], ['Приветствия', 'привет']];

/** Sixty GIFs: a word and a number each, in one of five shapes. */
const CATALOGUE = Array.from({ length: 60 }, (_, n) => {
  const [width, height] = SHAPES[n % SHAPES.length];
  return { slug: `gif-${n + 1}`, title: `${WORDS[n % WORDS.length]} ${n + 1}`, width, height };
});

/** The origin the caller reached the stand-in at, when its Host header is a plain host and port. */
export const originOf = (req) => (/^[A-Za-z0-9.-]{1,253}(?::\d{1,5})?$/.test(req.headers.host ?? '') ? `http://${req.headers.host}` : null);

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const file = (origin, slug, size, format, width, height) => ({ url: `${origin}${MEDIA}${slug}-${size}.${format}`, width, height });

function item(origin, gif) {
  const sizes = (size, scale) => {
    const width = Math.round(gif.width * scale);
    const height = Math.round(gif.height * scale);
    return { mp4: file(origin, gif.slug, size, 'mp4', width, height), webp: file(origin, gif.slug, size, 'webp', width, height), jpg: file(origin, gif.slug, size, 'jpg', width, height) };
  };
  return { slug: gif.slug, title: gif.title, type: 'gif', file: { md: sizes('md', 1), sm: sizes('sm', 0.5) } };
}

function page(state, origin, list, url) {
  const number = Math.max(1, Math.min(1000, Number(url.searchParams.get('page')) || 1));
  const size = Math.max(1, Math.min(50, Number(url.searchParams.get('per_page')) || 24));
  const from = (state.config.gifRepeatPages ? 0 : number - 1) * size;
  const data = list.slice(from, from + size).map((gif) => item(origin, gif));
  return { result: true, data: { data, current_page: number, has_next: from + size < list.length || !!state.config.gifRepeatPages } };
}

const sharesOf = new WeakMap();
const shares = (state) => (sharesOf.has(state) ? sharesOf.get(state) : (sharesOf.set(state, []), sharesOf.get(state)));

const KEYED = new RegExp(`^${GIF_BASE_PATH.replace(/\//g, '\\/')}\\/([^/]+)\\/gifs\\/(trending|search|categories|share\\/[^/]+)$`);

export const gifServicePatterns = [
  {
    method: 'GET',
    pattern: /^\/gif-service\/media\/(gif-\d{1,3})-(md|sm)\.(webp|jpg|mp4)$/,
    handle: ({ res, params }) => {
      const gif = CATALOGUE.find((entry) => entry.slug === params[0]);
      if (!gif || params[2] === 'mp4') return send(res, 404, { error: 'not-found' });
      const scale = params[1] === 'md' ? 1 : 0.5;
      res.writeHead(200, { 'content-type': 'image/png', 'cache-control': 'max-age=3600' });
      res.end(drawPng(Math.round(gif.width * scale), Math.round(gif.height * scale), colourOf(gif.slug)));
    },
  },
  ...['GET', 'POST'].map((method) => ({
    method,
    pattern: KEYED,
    handle: async ({ state, req, res, url, params }) => {
      const key = decodeURIComponent(params[0]);
      if (key !== GIF_KEY) return send(res, 401, { result: false });
      if ((state.config.gifDelayMs ?? 0) > 0) await sleep(state.config.gifDelayMs);
      const origin = originOf(req);
      if (!origin) return send(res, 400, { result: false });
      const what = params[1];
      if (method === 'POST') {
        if (!what.startsWith('share/')) return send(res, 404, { result: false });
        const body = await readJson(req);
        shares(state).push({ slug: decodeURIComponent(what.slice(6)), body, credentials: !!req.headers.cookie, referrer: req.headers.referer ?? null });
        return send(res, 200, { result: true });
      }
      if (what === 'categories') {
        return send(res, 200, { result: true, data: { categories: CATEGORIES.map(([category, query], n) => ({ category, query, preview_url: `${origin}${MEDIA}gif-${n + 1}-sm.webp` })) } });
      }
      if (what === 'trending') return send(res, 200, page(state, origin, CATALOGUE, url));
      if (what === 'search') {
        const q = (url.searchParams.get('q') ?? '').trim().toLowerCase();
        return send(res, 200, page(state, origin, CATALOGUE.filter((gif) => gif.title.includes(q)), url));
      }
      return send(res, 404, { result: false });
    },
  })),
];

export const gifServiceControlRoutes = {
  'GET /__stand/gif-shares': ({ state, res }) => send(res, 200, shares(state)),
};

/** The GIF access the stand-in issues to an account. */
export const gifAccessFor = (steamId64) => ({ key: GIF_KEY, customer: Buffer.from(String(steamId64)).toString('hex').slice(0, 32).padEnd(8, '0') });
