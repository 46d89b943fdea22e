// The system notification switch: in the shell a stored wish; in a browser or phone also the push
// subscription, whose failure puts the switch back. Only the latest click's result counts, and only
// for the account that made it.
import { isDesktopShell } from '../../../../services/bridge/nativeBridge';
import { setNotificationPreference } from '../../../../services/push/notificationPreference';
import { pushRefusalText } from '../../../../services/push/pushOutcomes';
import { capturePushOwner } from '../../../../services/push/pushOwner';
import { subscribeToPush, unsubscribeFromPush } from '../../../../services/push/pushSubscription';
import { pageToast } from '../pageToast';

let clicks = 0;

/** `show` is told what the switch reads; resolves once the change has settled. */
export async function switchSystemNotifications(on: boolean, show: (on: boolean) => void): Promise<void> {
  const lease = capturePushOwner();
  if (!lease.current()) {
    lease.release();
    return;
  }
  clicks += 1;
  const mine = clicks;
  setNotificationPreference(on);
  show(on);
  try {
    if (isDesktopShell()) return;
    if (!on) {
      await unsubscribeFromPush(lease.current);
      return;
    }
    const failure = await subscribeToPush(lease.current);
    if (failure === null || failure === 'устарело' || mine !== clicks || !lease.current()) return;
    setNotificationPreference(false);
    show(false);
    pageToast('Уведомления', pushRefusalText(failure), 'настройки');
  } finally {
    lease.release();
  }
}
