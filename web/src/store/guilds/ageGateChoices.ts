// The user's answers on the age gate: accepting the channel opens it, going back finds another.
import { selectChannel, видимаяЛента, acceptAge, закрытВозрастом } from '../chat';
import { app } from '../core/useApp';
import { moveTo } from '../view';
import { isReadableChannel } from './guildActions';

export function принятьВозраст(channelId: string): void {
  if (acceptAge(channelId) && видимаяЛента(app()) === channelId) selectChannel(channelId);
}

/** "Назад" on the gate: the first readable channel of the guild that needs no confirmation, else home. */
export function уйтиОтВозрастного(): void {
  const state = app();
  const guild = state.guild;
  const next = guild?.channels.find((channel) => channel.type === 'text' && isReadableChannel(guild, channel) && !закрытВозрастом(state, channel.id));
  if (next) selectChannel(next.id);
  else moveTo({ view: 'home' });
}
