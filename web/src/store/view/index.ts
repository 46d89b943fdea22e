// What the other domains and the screens use of this domain.
export { resetView } from './reset';
export { закрытьПрихожую, открытьПрихожую, rememberCallEnd, прихожаяЗапрещена, прихожаяОткрытогоСервера, причинаПрихожейИз, keepLobbies } from './lobbies';
export { navigationGuard, type NavigationWish } from './navigationGuard';
export { noteVoiceChatShown, openCallOverlay, закрытьДверьСервера, закрытьЗаявкуНаВход, закрытьЗнакомство, открытьЗаявкуНаВход, открытьЗнакомство, показатьДверьСервера } from './openings';
export { closeGroupInvite, closeGroupSettings, closeNewDm, closeProfile, closeProfileEditor, closeProfileOpening, closeRoleMembers, closeSettings, openGroupInvite, openGroupSettings, openNewDm, openProfile, openProfileEditor, openRoleMembers, openSettings, открытьКаталог, открытьПереход } from './panels';
export { closePopovers, whenNavigating } from './popovers';
export { объяснитьОтказ } from './refusalToast';
export { runSingle } from './singleAction';
export { type ServerDoor, type View } from './slice';
export { dismissToast, reviseToast, showToast, serviceToast, sameHeading } from './toasts';
export { moveTo, noteBoostsOpening, noteSubscriptionOpening, type Place } from './place';
export { dropNotice, setNotices } from './noticeList';
export { setAdminAttention, setSupportUnread } from './staffCounts';
export { attentionCount, installViewFrames } from './frames';
