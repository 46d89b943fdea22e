// A switch of account in one tab sends every other tab of the browser to "/" with wiped data.
import { forgetLastPlace } from '../services/cache/lastPlace';
import { wipeLocalData } from '../services/session/wipeLocalData';
import { STORAGE_KEYS } from '../shared/storageKeys';

export function watchOtherTabs(): void {
  window.addEventListener('storage', (event) => {
    if (event.key !== STORAGE_KEYS.accountSwitched || event.newValue === null) return;
    try {
      sessionStorage.removeItem(STORAGE_KEYS.callRecord);
    } catch {
      // Nothing to remove.
    }
    void wipeLocalData().finally(() => {
      forgetLastPlace();
      location.assign('/');
    });
  });
}
