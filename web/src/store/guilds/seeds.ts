// What a session's start hands the guilds domain: the sign-in record's lists, or the rail saved on
// this device until they come.
import { setGuilds } from './setGuilds';
import type { GuildsState } from './slice';

export type SignInGuilds = Partial<Pick<GuildsState, 'guilds' | 'officialGuild' | 'collapsed' | 'guildOrder'>>;

export const takeSignInGuilds = (lists: SignInGuilds): void => setGuilds(lists);
