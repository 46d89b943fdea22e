// Push follows the session: the subscription is refreshed whenever the service confirms the session,
// and both the browser's subscription and the host's go on sign-out.
import { onSessionConfirmed } from '../session/sessionConfirmed';
import { registerSignOutCleanup } from '../session/signOutCleanup';
import { disablePushInHost } from './hostPush';
import { refreshPushSubscription, unsubscribeFromPush } from './pushSubscription';

onSessionConfirmed((current) => void refreshPushSubscription(current));
registerSignOutCleanup('push', (check) => unsubscribeFromPush(check));
registerSignOutCleanup('hostPush', (check) => disablePushInHost(check));
