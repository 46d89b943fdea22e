// Members of the open guild beyond those its record carries: pages by cursor for the member list,
// and records of particular people (authors, rule targets) fetched in batches.
import { запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { slimMemberSchema, type Member } from '../../shared/wire/people';
import { memberPageSchema } from '../../shared/wire/guildReads';
import { ownPrivacyAction } from '../core/ownedOperations';
import { app, type AppState } from '../core/useApp';
import { setGuilds } from './setGuilds';
import { createSessionEpoch } from '../core/sessionEpoch';

const COOL_DOWN_MS = 10_000;
const RESOLVED_LIMIT = 5000;
const QUEUE_LIMIT = 1000;
const BATCH = 100;
const ID_MAX = 128;

export const FIRST_PAGE = {
  membersLoading: false,
  membersFailed: false,
  membersOffset: 0,
  membersCursor: null,
  membersDone: false,
} satisfies Partial<AppState>;

let pageCoolUntil = 0;
let resolveCoolUntil = 0;
const resolved = new Set<string>();
const queue: { guildId: string; id: string }[] = [];
let draining = false;
const epoch = createSessionEpoch();

function readMembers(list: unknown[]): Member[] {
  return list.flatMap((item) => {
    const parsed = slimMemberSchema.safeParse(item);
    return parsed.success ? [parsed.data] : [];
  });
}

/** Fuller records replace the known ones of the same people; the others are added. */
function merge(guildId: string, members: Member[]): void {
  if (members.length === 0) return;
  setGuilds((state) => {
    if (state.guild?.id !== guildId) return {};
    const incoming = new Map(members.map((member) => [member.steamId64, member]));
    const kept = state.guild.members.map((member) => incoming.get(member.steamId64) ?? member);
    const known = new Set(kept.map((member) => member.steamId64));
    return { guild: { ...state.guild, members: [...kept, ...members.filter((member) => !known.has(member.steamId64))] } };
  });
}

export async function loadMoreMembers(guildId: string): Promise<void> {
  const state = app();
  const guild = state.guild;
  if (!guild || guild.id !== guildId || state.currentGuildId !== guildId) return;
  if (state.membersLoading || state.membersDone || Date.now() < pageCoolUntil) return;
  if (guild.memberCount !== undefined && guild.members.length >= guild.memberCount) return;
  const operation = ownPrivacyAction(undefined, 'guild-member-page');
  const cursor = state.membersCursor;
  setGuilds({ membersLoading: true });
  const answer = await operation.wait(
    запрос(`/api/guilds/${encodeURIComponent(guildId)}/members${cursor ? `?after=${encodeURIComponent(cursor)}` : ''}`),
  );
  if (!answer.ok) return;
  const page = answer.value.ok ? memberPageSchema.safeParse(await answer.value.json()) : null;
  if (!operation.current()) return;
  operation.release();
  if (app().guild?.id !== guildId) return setGuilds({ membersLoading: false });
  if (!page?.success) {
    pageCoolUntil = Date.now() + COOL_DOWN_MS;
    return setGuilds({ membersLoading: false, membersFailed: true });
  }
  const members = readMembers(page.data.members);
  merge(guildId, members);
  setGuilds((current) => ({
    membersLoading: false,
    membersFailed: false,
    membersOffset: current.membersOffset + page.data.members.length,
    membersCursor: page.data.next ?? members.at(-1)?.steamId64 ?? cursor,
    membersDone: page.data.next === null || page.data.members.length === 0,
  }));
}

function remember(key: string): void {
  resolved.add(key);
  if (resolved.size > RESOLVED_LIMIT) resolved.delete(resolved.values().next().value as string);
}

/** Asks for the records of people the open guild's list does not hold yet. */
export function resolveMembers(guildId: string, ids: readonly string[]): void {
  const state = app();
  if (state.view !== 'guild' || state.guild?.id !== guildId || Date.now() < resolveCoolUntil) return;
  const known = new Set(state.guild.members.map((member) => member.steamId64));
  for (const id of ids) {
    const key = `${guildId}:${id}`;
    if (typeof id !== 'string' || id === '' || id.length > ID_MAX || known.has(id) || resolved.has(key) || queue.length >= QUEUE_LIMIT) continue;
    remember(key);
    queue.push({ guildId, id });
  }
  void drain();
}

async function drain(): Promise<void> {
  if (draining) return;
  draining = true;
  const current = epoch.capture();
  const owner = captureSessionOwner();
  try {
    while (queue.length > 0 && current() && owner()) {
      const guildId = queue[0].guildId;
      const end = queue.findIndex((entry) => entry.guildId !== guildId);
      const batch = queue.splice(0, Math.min(BATCH, end < 0 ? queue.length : end)).map((entry) => entry.id);
      if (app().guild?.id !== guildId) {
        for (const id of batch) resolved.delete(`${guildId}:${id}`);
        continue;
      }
      const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/members?ids=${batch.map(encodeURIComponent).join(',')}`);
      if (!current() || !owner()) return;
      const page = outcome.ok ? memberPageSchema.safeParse(await outcome.json()) : null;
      if (!page?.success) {
        // Forgotten, so a later look asks again once the pause is over.
        for (const id of batch) resolved.delete(`${guildId}:${id}`);
        for (const entry of queue.splice(0)) resolved.delete(`${entry.guildId}:${entry.id}`);
        resolveCoolUntil = Date.now() + COOL_DOWN_MS;
        return;
      }
      const asked = new Set(batch);
      merge(guildId, readMembers(page.data.members).filter((member) => asked.has(member.steamId64)));
    }
  } finally {
    if (current()) draining = false;
  }
}

export function resetMemberPaging(): void {
  epoch.advance();
  draining = false;
  queue.length = 0;
  resolved.clear();
  pageCoolUntil = 0;
  resolveCoolUntil = 0;
}
