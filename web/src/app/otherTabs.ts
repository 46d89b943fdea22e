// A switch of account in one tab sends every other tab of the browser to "/" with wiped data.
import { forgetLastPlace } from '../services/cache/lastPlace';
import { wipeLocalData } from '../services/session/wipeLocalData';

export function watchOtherTabs(): void {
  window.addEventListener('storage', (event) => {
    if (event.key !== 'quoval_account_switched' || event.newValue === null) return;
    try {
      sessionStorage.removeItem('quoval_voice');
    } catch {
      // Nothing to remove.
    }
    void wipeLocalData().finally(() => {
      forgetLastPlace();
      location.assign('/');
    });
  });
}
