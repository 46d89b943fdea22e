// The head of every page: title, description, robots and canonical address, from one table that
// the crawler files are built from too.
import { normalisePath } from '../../services/router/publicPaths';
import { SITE_ORIGIN } from './siteSettings';

export interface PageMetaEntry {
  title: string;
  description: string;
  canonicalPath: string;
}

export const ROBOTS_INDEX = 'index,follow,max-image-preview:large';
export const ROBOTS_NOINDEX = 'noindex,follow';

export const DEFAULT_META: PageMetaEntry = {
  title: 'QUORIN — голосовой чат для своих',
  description: 'Голосовой и текстовый чат для друзей, игр и команд: серверы, каналы, демонстрация экрана и звонки в браузере и в приложении для Windows.',
  canonicalPath: '/',
};

const entry = (canonicalPath: string, title: string, description: string): PageMetaEntry => ({ title, description, canonicalPath });

/** One entry per public path except the landing, which takes the default. */
export const PAGE_META: Readonly<Record<string, PageMetaEntry>> = Object.fromEntries(
  [
    entry('/download', 'Скачать QUORIN для Windows — приложение и браузер', 'Установите QUORIN на Windows с рацией поверх игр и обновлениями или откройте его в браузере на любом компьютере без установки.'),
    entry('/terms', 'Пользовательское соглашение — QUORIN', 'Условия, на которых работает QUORIN: кто может пользоваться сервисом, аккаунт, платные возможности, модерация и удаление аккаунта.'),
    entry('/privacy', 'Политика конфиденциальности — QUORIN', 'Какие данные обрабатывает QUORIN, зачем они нужны, сколько хранятся, кому могут передаваться и как их выгрузить или удалить.'),
    entry('/community-guidelines', 'Правила сообщества — QUORIN', 'Что можно и чего нельзя в QUORIN: уважение к другим, запрещённый контент, спам, жалобы, модерация, ступени и обжалование.'),
    entry('/pricing', 'Цены — QUORIN', 'Что в QUORIN стоит денег и что остаётся бесплатным навсегда: качество голоса, демонстрация экрана и размеры каналов не продаются.'),
    entry('/esli-chat-perestal-rabotat', 'Если привычный чат перестал работать — QUORIN', 'Что делать, если привычный голосовой чат перестал открываться: как перенести компанию в QUORIN и что останется на своих местах.'),
    entry('/kak-vybrat-golosovoy-chat', 'Как выбрать голосовой чат — QUORIN', 'Шесть вопросов, которые стоит задать голосовому чату до переезда: качество связи, лимиты, приватность, деньги и поддержка.'),
    entry('/sravnenie-golosovyh-chatov', 'Сравнение голосовых чатов по пунктам — QUORIN', 'Сравнение голосовых чатов по пунктам: голос, демонстрация экрана, серверы и роли, файлы, приватность и то, что стоит денег.'),
    entry('/golosovoy-chat-dlya-igr', 'Голосовой чат для игр с друзьями — QUORIN', 'Голосовой чат для игр с друзьями: комнаты без звонков, рация по клавише поверх игры, показ экрана и свой сервер под каждую игру.'),
    entry('/server-dlya-druzey', 'Сервер для друзей и сообществ — QUORIN', 'Свой сервер для друзей и сообществ: шаблоны каналов, приглашение по ссылке, роли и права, порядок и сколько людей поместится.'),
    entry('/o-quorin', 'Что такое QUORIN: возможности, лимиты и приватность', 'Что такое QUORIN: голосовые и текстовые каналы, показ экрана, лимиты в цифрах, аккаунт, приватность и что в сервисе стоит денег.'),
    entry('/golosovoy-chat-dlya-cs2', 'Голосовой чат для CS2: рация поверх игры — QUORIN', 'Голосовой чат для CS2: рация по клавише поверх игры, чистый звук без фона, разбор раунда с показом экрана и свой сервер для команды.'),
    entry('/golosovoy-chat-dlya-dota-2', 'Голосовой чат для Dota 2: пати и показ драфта — QUORIN', 'Голосовой чат для Dota 2: пати на пятерых, показ драфта экраном, шестой в комнате и долгие матчи без обрывов связи.'),
    entry('/golosovoy-chat-dlya-rust', 'Голосовой чат для Rust: свой сервер клана — QUORIN', 'Голосовой чат для Rust: закрытый сервер клана с ролями, каналы под рейды и стройку, чтобы никто лишний не подслушал.'),
    entry('/golosovoy-chat-dlya-pubg', 'Голосовой чат для PUBG: отряд на связи — QUORIN', 'Голосовой чат для PUBG: отряд на связи между матчами, выбывший остаётся в комнате, чистый звук и рация поверх игры.'),
    entry('/golosovoy-chat-dlya-roblox', 'Голосовой чат для Roblox с друзьями — QUORIN', 'Голосовой чат для Roblox с друзьями: как позвать своих по ссылке, зайти с телефона через браузер и кто может вам писать.'),
  ].map((meta) => [meta.canonicalPath, meta]),
);

/** The indexable paths: the default entry's and every entry's canonical path. */
export const CANONICAL_PATHS: readonly string[] = [DEFAULT_META.canonicalPath, ...Object.values(PAGE_META).map((meta) => meta.canonicalPath)];

export const metaOf = (path: string): PageMetaEntry => PAGE_META[normalisePath(path)] ?? DEFAULT_META;
export const isIndexable = (path: string): boolean => CANONICAL_PATHS.includes(normalisePath(path));
export const pageUrl = (path: string): string => SITE_ORIGIN + metaOf(path).canonicalPath;

function setMeta(selector: string, content: string): void {
  document.head.querySelector(selector)?.setAttribute('content', content);
}

export function applyPageMeta(path: string): void {
  const meta = metaOf(path);
  const url = pageUrl(path);
  const indexable = isIndexable(path);
  document.title = meta.title;
  setMeta('meta[name="robots"]', indexable ? ROBOTS_INDEX : ROBOTS_NOINDEX);
  let canonical = document.head.querySelector<HTMLLinkElement>('link[rel="canonical"]');
  if (indexable) {
    if (!canonical) {
      canonical = document.createElement('link');
      canonical.rel = 'canonical';
      document.head.appendChild(canonical);
    }
    canonical.href = url;
  } else {
    canonical?.remove();
  }
  setMeta('meta[name="description"]', meta.description);
  setMeta('meta[property="og:title"]', meta.title);
  setMeta('meta[property="og:description"]', meta.description);
  setMeta('meta[property="og:url"]', url);
  setMeta('meta[name="twitter:title"]', meta.title);
  setMeta('meta[name="twitter:description"]', meta.description);
}
