// The open guild's channels, with their topics, live in the guilds domain above this one; it hands in
// how a channel's topic is hidden when the channel becomes unreadable.
let hide: (channelId: string) => void = () => undefined;

export function hideTopicsWith(next: (channelId: string) => void): void {
  hide = next;
}

export const hideTopic = (channelId: string): void => hide(channelId);
