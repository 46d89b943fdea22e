// The page-wide media player.
export * from './mediaPlayer';
export { PREFS_KEY, VOLUME_KEY, type MediaPrefs, type Volume } from './mediaPrefs';
