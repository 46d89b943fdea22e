// Whether a guild's entry by invites is paused, judged on the service's clock of the last change.
export interface InvitePauseFields {
  invitesPaused?: boolean;
  invitesPausedUntil?: string | null;
  invitePauseServerNow?: string | null;
}

const LONG_DATE = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' });

function pauseEnd(until: Date): string {
  const parts = Object.fromEntries(LONG_DATE.formatToParts(until).map((part) => [part.type, part.value]));
  return `${parts.day} ${parts.month}, ${parts.hour}:${parts.minute}`;
}

export function invitePauseView(guild: InvitePauseFields | null | undefined): { paused: boolean; description: string } {
  const endless = guild?.invitesPaused === true;
  const until = guild?.invitesPausedUntil ? Date.parse(guild.invitesPausedUntil) : NaN;
  const serverNow = guild?.invitePauseServerNow ? Date.parse(guild.invitePauseServerNow) : NaN;
  const timed = Number.isFinite(until) && (!Number.isFinite(serverNow) || until > serverNow);
  if (timed) return { paused: true, description: `Пауза до ${pauseEnd(new Date(until))}.${endless ? ' Также действует бессрочная пауза.' : ''}` };
  return { paused: endless, description: endless ? 'Действует бессрочная пауза.' : '' };
}
