// Entering servers without an invite: the directory and the newcomer's welcome.
export { ServerDiscovery } from './ServerDiscovery';
export { GuildWelcome } from './GuildWelcome';
