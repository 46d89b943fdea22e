// The sign-in record's list orders, read state and mutes: each list goes to the domain that keeps it,
// all in one update. A record without a list leaves the saved one as it is.
import { seedReadState } from '../chat';
import { saveList } from '../core/savedLists';
import { inOneWrite } from '../core/useApp';
import { takeSignInGuilds } from '../guilds';
import { setDmOrder, takeSignInPeople } from '../people';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export function seedSync(dmOrder: unknown, guildOrder: unknown, reads: unknown, mutes: unknown, dmPins: unknown): void {
  inOneWrite(() => {
    saveList(STORAGE_KEYS.dmOrder, dmOrder, setDmOrder);
    saveList(STORAGE_KEYS.guildOrder, guildOrder, (order) => takeSignInGuilds({ guildOrder: order }));
    saveList(STORAGE_KEYS.dmPins, dmPins, (pins) => takeSignInPeople({ dmPins: pins }));
    seedReadState(reads, mutes);
  });
}
