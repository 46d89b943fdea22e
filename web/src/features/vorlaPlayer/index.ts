// The sibling service's player: its store and operations, the parts the card and the dock share.
export * from './player';
export { useVorlaPresence } from './presence';
export { VorlaCover, VorlaMeta, VorlaSeek, readTone, toneStyle, useVorlaProgress, vorlaTimeText, failureWords } from './progress';
export type { QueueItem, VorlaFailure } from './vorlaCalls';
