// Sign-out: the people fields go back to their initial values and their modules forget the session.
import { setPeople } from './setPeople';
import { canDmStore } from './dmPermissions';
import { resetLooks } from './lookCaches';
import { resetSharedGuilds } from './sharedGuilds';
import { initialPeopleState } from './slice';
import { resetDms } from './social';

export function resetPeople(): void {
  resetDms();
  resetLooks();
  canDmStore.clear();
  resetSharedGuilds();
  setPeople(initialPeopleState());
}
