// The topic and game pages as the footer, the games block and the related lists name them.
import type { GuidePath } from '../../services/router/publicPaths';

export interface SiteLink {
  path: GuidePath;
  short: string;
}

export const TOPIC_LINKS: readonly SiteLink[] = [
  { path: '/esli-chat-perestal-rabotat', short: 'Если чат перестал работать' },
  { path: '/kak-vybrat-golosovoy-chat', short: 'Как выбрать голосовой чат' },
  { path: '/sravnenie-golosovyh-chatov', short: 'Сравнение по пунктам' },
  { path: '/golosovoy-chat-dlya-igr', short: 'Голосовой чат для игр' },
  { path: '/server-dlya-druzey', short: 'Сервер для друзей' },
  { path: '/o-quorin', short: 'Что такое QUORIN' },
];

export const GAME_LINKS: readonly SiteLink[] = [
  { path: '/golosovoy-chat-dlya-cs2', short: 'CS2' },
  { path: '/golosovoy-chat-dlya-dota-2', short: 'Dota 2' },
  { path: '/golosovoy-chat-dlya-rust', short: 'Rust' },
  { path: '/golosovoy-chat-dlya-pubg', short: 'PUBG' },
  { path: '/golosovoy-chat-dlya-roblox', short: 'Roblox' },
];

export const isTopicPath = (path: string): boolean => TOPIC_LINKS.some((link) => link.path === path);
export const shortNameOf = (path: string): string => [...TOPIC_LINKS, ...GAME_LINKS].find((link) => link.path === path)?.short ?? path;
