// What the other features use of the channels feature.
export { entryOf, managesChannels } from './entryRules';
export { joinVoice } from './joinRoom';
export { AgeGate } from './AgeGate';
export { RaidAlert } from './RaidAlert';
