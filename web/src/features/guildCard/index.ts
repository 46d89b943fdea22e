// A server's public card, opened from its tag or its name, the chooser of the worn tag, and the surface the profile editor previews.
export { GuildProfileDialog } from './GuildProfileDialog';
export { GuildTagChooser } from './GuildTagChooser';
export { GuildProfileSurface } from './GuildProfileSurface';
export { GuildTraits } from './GuildTraits';
