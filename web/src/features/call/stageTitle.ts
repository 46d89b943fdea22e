// What the stage's head says, and who gets a ring tile while the conversation's members are rung.
const MAX_RING_TILES = 4;

export function stageStatus(reconnecting: boolean, presentHere: boolean, othersHere: number): string {
  if (reconnecting) return 'Переподключение…';
  if (presentHere) return othersHere === 0 ? 'Ожидание собеседника…' : 'Звонок';
  return 'Идёт звонок';
}

export interface TitleInput {
  status: string;
  expanded: boolean;
  channelName: string;
  ringNames: readonly string[];
}

export function stageTitle({ status, expanded, channelName, ringNames }: TitleInput): string {
  if (expanded && channelName) return `${status} · ${channelName}`;
  if (ringNames.length > 0) return `Звоним: ${ringNames.join(', ')}`;
  return status;
}

/** Up to four members other than the user who are rung and not yet in the call. */
export function ringTargets<M extends { id: string }>(members: readonly M[], ringing: Readonly<Record<string, unknown>> | undefined, inCall: ReadonlySet<string>, me: string | null): M[] {
  if (!ringing) return [];
  return members.filter((member) => member.id !== me && member.id in ringing && !inCall.has(member.id)).slice(0, MAX_RING_TILES);
}
