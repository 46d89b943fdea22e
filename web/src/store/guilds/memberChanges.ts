// The open guild's members follow a change of a person's looks, unless the guild gives them its own.
import { followPersonChanges } from '../people';
import { setGuilds } from './setGuilds';

followPersonChanges(({ id, fields }) =>
  setGuilds((state) =>
    state.guild ? { guild: { ...state.guild, members: state.guild.members.map((member) => (member.look || member.steamId64 !== id ? member : { ...member, ...fields })) } } : {},
  ),
);
