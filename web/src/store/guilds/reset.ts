// Sign-out: the guilds' fields go back to their initial values and their modules forget the session.
import { setGuilds } from './setGuilds';
import { resetChannelCards } from './channelCards';
import { resetRaidGuards } from './frames';
import { resetInviteLinks } from './inviteLinks';
import { resetListOrders } from './listOrders';
import { useMemberLooks } from './memberLooks';
import { resetMemberPaging } from './memberPaging';
import { initialGuildsState } from './slice';

export function resetGuilds(): void {
  resetListOrders();
  resetInviteLinks();
  useMemberLooks.getState().reset();
  resetRaidGuards();
  resetMemberPaging();
  resetChannelCards();
  setGuilds(initialGuildsState());
}
