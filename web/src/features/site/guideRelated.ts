// The "read also" list of a guide and the one-line descriptions under each page's short name.
import type { GuidePath } from '../../services/router/publicPaths';
import type { GuideRecord } from './guideRecord';
import { GAME_LINKS, isTopicPath, TOPIC_LINKS, type SiteLink } from './siteLinks';

export const RELATED_DESCRIPTIONS: Readonly<Record<GuidePath, string>> = {
  '/esli-chat-perestal-rabotat': 'Как перенести компанию и что останется на местах.',
  '/kak-vybrat-golosovoy-chat': 'Шесть вопросов, которые стоит задать до переезда.',
  '/sravnenie-golosovyh-chatov': 'Голос, экран, серверы и деньги — по пунктам.',
  '/golosovoy-chat-dlya-igr': 'Комнаты без звонков, рация и показ экрана.',
  '/server-dlya-druzey': 'Шаблоны, приглашения, роли и порядок.',
  '/o-quorin': 'Возможности, лимиты в цифрах и приватность.',
  '/golosovoy-chat-dlya-cs2': 'Рация поверх игры и разбор раунда.',
  '/golosovoy-chat-dlya-dota-2': 'Пати на пятерых и драфт на общем экране.',
  '/golosovoy-chat-dlya-rust': 'Закрытый сервер клана с ролями.',
  '/golosovoy-chat-dlya-pubg': 'Отряд на связи между матчами.',
  '/golosovoy-chat-dlya-roblox': 'Позвать своих по ссылке и зайти с телефона.',
};

export function relatedLinks(guide: GuideRecord): SiteLink[] {
  if (!guide.crumb) return TOPIC_LINKS.filter((link) => link.path !== guide.path);
  const parent = TOPIC_LINKS.filter((link) => link.path === guide.crumb?.parent && isTopicPath(link.path));
  return [...parent, ...GAME_LINKS.filter((link) => link.path !== guide.path)];
}
