// A channel that became unreadable shows no topic.
import { hideTopicsWith } from '../chat';
import { setGuilds } from './setGuilds';

hideTopicsWith((channelId) =>
  setGuilds((state) =>
    state.guild?.channels.some((channel) => channel.id === channelId && channel.topic)
      ? { guild: { ...state.guild, channels: state.guild.channels.map((channel) => (channel.id === channelId ? { ...channel, topic: null } : channel)) } }
      : {},
  ),
);
