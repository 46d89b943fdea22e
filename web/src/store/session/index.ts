// What the other domains and the screens use of this domain.
export { CAT_COLLAPSED_PREFIX, HIDE_MUTED_PREFIX, loadBootstrap, ждатьСтарт, стартЦеликом } from './bootstrap';
export { onEvent, installFrameHandlers } from './frames';
export { guildCeiling, myCeilingNow, useGuildCeiling, useMyCeiling, usePersonLevel } from './myCeiling';
export { init, teardown } from './lifecycle';
export { save, SAVE_TEXTS, settingsProjection, type SaveOutcome, type SettingsProjection } from './settingsSync';
export { finishSecurityChange, releaseClipboard, startSecurityChange, takeClipboard, useAccountSecurity, type SecurityChangeKind, type SecurityMutation } from './accountSecurity';
export { markUsernameInFlight, setUsernameOperation, useUsernameOperation, type UsernameOperation } from './usernameOperation';
