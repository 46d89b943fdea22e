// What the other domains and the screens use of this domain.
export { clearJump, goAdmin, goGuild, goHome, goSupport, openBoosts, openSubscription, requestJump, restorePlace } from './navigation';
export { closeNotice, openToast, seedNotices } from './notices';
