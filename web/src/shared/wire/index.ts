// The wire-validation bundle: the whole shared library of schemas, by name, loaded apart from the
// page's first script.
export * from './account';
export * from './bans';
export * from './membersTable';
export * from './bots';
export * from './callFrames';
export * from './chat';
export * from './chatFrames';
export * from './clientFrames';
export * from './guilds';
export * from './guildFrames';
export * from './guildEmoji';
export * from './guildReads';
export * from './guildJoin';
export * from './guildProfile';
export * from './people';
export * from './peopleFrames';
export * from './profileShare';
export * from './search';
export * from './sessionFrames';
export * from './slim';
export * from './voice';
export * from './voiceNativeFallback';
export * from './voiceRegions';
export * from './voiceReport';
export { guildRailSchema } from './guildRail';
export { guildEventRecurrenceSchema } from './guildEventSchedule';
export { soundFrameSchema, soundUploadFieldsSchema, soundPatchSchema, soundPlaySchema, entranceSoundSchema, soundEmojiSchema } from '../vocabularies';
