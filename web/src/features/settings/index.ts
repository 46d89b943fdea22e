// What other settings-like windows take from the user settings: the frame, drafts and guard, the
// pending line and the index records.
export { SettingsShell } from './frame/SettingsShell';
export type { SettingsNavGroup, SettingsNavItem, SettingsPageHead } from './frame/navigation';
export { draftPatch, rebaseDraft, type Fields, type Merger } from './frame/settingsDraft';
export { useUnsavedGuard } from './frame/useUnsavedGuard';
export { default as PagePending } from './pages/PagePending';
export { useSearchHit } from './search/hitContext';
export { indexFileSchema, type SearchRecord } from './search/records';
export { Choose, Section, Switch } from './pages/parts';
