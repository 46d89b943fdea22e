// What the other features use of the menus feature.
export { writeClipboard } from './clipboard';
export { registerComposerField } from './composerFields';
export { ContextMenu } from './ContextMenu';
export { installLongPress } from './longPress';
export type { MenuItem, QuickAction } from './menuItem';
export { muteMenuItems } from './muteMenuItems';
export { selectionUnder } from './selectionUnder';
export { useMenuOpener } from './useMenuOpener';
