// The card's "more" menu: for another person the people menu without its profile and block items,
// the roles one may hand them on the open server, the report, the block, the Steam items of a Steam account, then sharing and the link; on one's own
// card only the way to the full card (from the popover), sharing and the link.
import type { MenuItem } from '../../menus';
import { blockItem, personItems, roleItems } from '../../members';
import * as store from '../../../store';
import { openCardDialog } from './cardDialogs';
import { copyProfileText } from './profileCopy';

export interface MoreMenuInput {
  person: { steamId64: string; name: string; avatar: string | null };
  me: string;
  mini: boolean;
  guildId: string | null;
  provider: 'steam' | 'local' | 'bot';
  limited: boolean;
  sharedGuilds: readonly string[] | undefined;
  opening: { current(): boolean };
}

export const REPORT_PREVIEW = 'Имя, аватар, баннер и описание профиля';
const steamProfile = (id: string) => `https://steamcommunity.com/profiles/${encodeURIComponent(id)}`;

/** The menu rows; `state` is the store as the menu opens. */
export function moreMenuItems(input: MoreMenuInput, state: store.AppState): MenuItem[] {
  const { person, me, opening } = input;
  const id = person.steamId64;
  // The dialogs outlive the card, which closes as they open.
  const handOver = (act: () => void) => () => {
    if (!opening.current()) return;
    store.closeProfile();
    act();
  };
  const share: MenuItem[] = [
    { label: 'Поделиться профилем', onClick: handOver(() => openCardDialog({ kind: 'share', profile: { ...person, limited: input.limited } })) },
    { label: 'Скопировать ссылку', onClick: () => void copyProfileText(id, 'ссылка', opening) },
  ];
  if (id === me) {
    return [...(input.mini ? [{ label: 'Открыть полный профиль', onClick: () => store.openProfile({ ...person, guildId: input.guildId }) }] : []), ...share];
  }
  const items = personItems(person, { guildId: input.guildId, withoutProfile: true, withoutBlock: true }, state, me, opening, input.sharedGuilds);
  const guild = state.guild;
  const member = guild && guild.id === input.guildId ? guild.members?.find((entry) => entry.steamId64 === id) : undefined;
  if (guild && member) items.push(...roleItems(guild, me, member));
  items.push(
    { label: 'Пожаловаться на профиль пользователя', danger: true, onClick: handOver(() => openCardDialog({ kind: 'report', target: { type: 'user', id, label: person.name, preview: REPORT_PREVIEW } })) },
    blockItem(person, state, opening),
  );
  if (input.provider === 'steam') {
    items.push(
      { label: 'Скопировать Steam ID', onClick: () => void copyProfileText(id, 'steam', opening) },
      { label: 'Открыть профиль Steam', onClick: () => void window.open(steamProfile(id), '_blank', 'noopener,noreferrer') },
    );
  }
  items.push({ ...share[0], sep: true }, share[1]);
  return items;
}
