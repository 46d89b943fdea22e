// The sign-in record's list orders, read state and mutes: each list goes to the domain that keeps it,
// all in one update. A record without a list leaves the saved one as it is.
import { seedReadState } from '../chat';
import { saveList } from '../core/savedLists';
import { inOneWrite } from '../core/useApp';
import { takeSignInGuilds } from '../guilds';
import { setDmOrder, takeSignInPeople } from '../people';

export function seedSync(dmOrder: unknown, guildOrder: unknown, reads: unknown, mutes: unknown, dmPins: unknown): void {
  inOneWrite(() => {
    saveList('quoval_dm_order', dmOrder, setDmOrder);
    saveList('quoval_guild_order', guildOrder, (order) => takeSignInGuilds({ guildOrder: order }));
    saveList('quoval_dm_pins', dmPins, (pins) => takeSignInPeople({ dmPins: pins }));
    seedReadState(reads, mutes);
  });
}
