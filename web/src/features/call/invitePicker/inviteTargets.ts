// Whom a voice channel's invitation can reach: friends, and the groups and other people the user
// has conversations with, newest conversation first.
import { dmActivityAt, type DmSummary } from '../../../shared/wire/people';
import { conversationName } from '../../../shared/conversationName';
import { byActivity, type InviteTarget } from '../../../shared/pickerRules';

export interface TargetSources {
  me: string;
  dms: readonly DmSummary[];
  friends: readonly Record<string, unknown>[];
  nicknames: Record<string, string>;
  /** Whether a person takes invitations only from friends. */
  friendsOnly(id: string): boolean;
}

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function inviteTargets({ me, dms, friends, nicknames, friendsOnly }: TargetSources): { friends: InviteTarget[]; conversations: InviteTarget[] } {
  const directWith = new Map<string, DmSummary>();
  for (const dm of dms) {
    const other = dm.type === 'dm' ? dm.members.find((member) => member.steamId64 !== me) : undefined;
    if (other) directWith.set(other.steamId64, dm);
  }
  const friendIds = new Set<string>();
  const friendTargets: InviteTarget[] = [];
  for (const raw of friends) {
    const id = text(raw.steamId64);
    if (!id || id === me) continue;
    friendIds.add(id);
    const account = text(raw.name) ?? id;
    const dm = directWith.get(id);
    friendTargets.push({ kind: 'person', id, name: nicknames[id] || account, account, avatar: text(raw.avatar), frame: text(raw.frame), activityAt: dm ? dmActivityAt(dm) : 0 });
  }
  const conversations: InviteTarget[] = [];
  for (const dm of dms) {
    if (dm.type === 'group') {
      conversations.push({ kind: 'group', id: dm.id, name: conversationName(dm, me, nicknames), avatar: dm.icon, activityAt: dmActivityAt(dm), count: dm.members.length });
      continue;
    }
    const other = dm.members.find((member) => member.steamId64 !== me);
    if (!other || friendIds.has(other.steamId64)) continue;
    const id = other.steamId64;
    conversations.push({
      kind: 'person',
      id,
      name: other.nickname || nicknames[id] || other.name,
      account: other.name,
      avatar: other.avatar,
      frame: other.frame ?? null,
      activityAt: dmActivityAt(dm),
      friendsOnly: friendsOnly(id),
    });
  }
  return { friends: friendTargets.sort(byActivity), conversations: conversations.sort(byActivity) };
}

/** What the service is sent for a target. */
export const targetBody = (target: InviteTarget): Record<string, string> => (target.kind === 'group' ? { dmId: target.id } : { steamId64: target.id });
