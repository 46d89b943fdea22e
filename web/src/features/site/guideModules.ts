// Which module holds each guide path's record; each loads only when its page is shown.
import type { GuidePath } from '../../services/router/publicPaths';
import { guideRecordSchema, type GuideRecord } from './guideRecord';

type GuideModule = Promise<{ default: () => GuideRecord }>;

export const GUIDE_MODULES: Readonly<Record<GuidePath, () => GuideModule>> = {
  '/esli-chat-perestal-rabotat': () => import('./guides/esliChatPerestalRabotat'),
  '/kak-vybrat-golosovoy-chat': () => import('./guides/kakVybratGolosovoyChat'),
  '/sravnenie-golosovyh-chatov': () => import('./guides/sravnenieGolosovyhChatov'),
  '/golosovoy-chat-dlya-igr': () => import('./guides/golosovoyChatDlyaIgr'),
  '/server-dlya-druzey': () => import('./guides/serverDlyaDruzey'),
  '/o-quorin': () => import('./guides/oQuorin'),
  '/golosovoy-chat-dlya-cs2': () => import('./guides/golosovoyChatDlyaCs2'),
  '/golosovoy-chat-dlya-dota-2': () => import('./guides/golosovoyChatDlyaDota2'),
  '/golosovoy-chat-dlya-rust': () => import('./guides/golosovoyChatDlyaRust'),
  '/golosovoy-chat-dlya-pubg': () => import('./guides/golosovoyChatDlyaPubg'),
  '/golosovoy-chat-dlya-roblox': () => import('./guides/golosovoyChatDlyaRoblox'),
};

/** The record of a guide path, checked whole: a malformed record is an error, never a half page. */
export async function loadGuide(path: GuidePath): Promise<GuideRecord> {
  const module = await GUIDE_MODULES[path]();
  return guideRecordSchema.parse(module.default());
}
