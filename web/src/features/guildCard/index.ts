// A server's public card, opened from its tag or its name, and the surface the profile editor previews.
export { GuildProfileDialog } from './GuildProfileDialog';
export { GuildProfileSurface } from './GuildProfileSurface';
