// The user's own permissions in the open guild, read again after their role changed: the read repeats
// while further changes arrive during it (20 s in all), then the guild's `me` is replaced.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { ownPermissionsSchema } from '../../shared/wire/guildReads';
import { ownPrivacyAction } from '../core/ownedOperations';
import { app } from '../core/useApp';
import { setGuilds } from './setGuilds';

const LIMIT_MS = 20_000;
type Me = NonNullable<ReturnType<typeof ownPermissionsSchema.parse>['me']>;

const changes = new Map<string, number>();
const running = new Map<string, Promise<void>>();

function within(promise: Promise<RequestOutcome>, ms: number): Promise<RequestOutcome | null> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function readMe(outcome: RequestOutcome, guildId: string): Promise<Me | null> {
  if (!outcome.ok) return null;
  const parsed = ownPermissionsSchema.safeParse(await outcome.json());
  return parsed.success && parsed.data.id === guildId && parsed.data.me ? parsed.data.me : null;
}

export function refreshOwnPermissions(guildId: string): Promise<void> {
  changes.set(guildId, (changes.get(guildId) ?? 0) + 1);
  const known = running.get(guildId);
  if (known) return known;
  if (app().guild?.id !== guildId) return Promise.resolve();
  const operation = ownPrivacyAction(undefined, 'guild-me');
  const deadline = Date.now() + LIMIT_MS;
  const job = (async () => {
    let me: Me | null;
    for (;;) {
      const seen = changes.get(guildId);
      const answer = await operation.wait(within(запрос(`/api/guilds/${encodeURIComponent(guildId)}`), Math.max(0, deadline - Date.now())));
      if (!answer.ok) return;
      if (answer.value === null) return;
      me = await readMe(answer.value, guildId);
      if (!operation.current()) return;
      if (changes.get(guildId) === seen || Date.now() >= deadline) break;
    }
    const fresh = me;
    if (fresh) setGuilds((state) => (state.guild?.id === guildId ? { guild: { ...state.guild, me: fresh } } : {}));
  })().finally(() => {
    running.delete(guildId);
    changes.delete(guildId);
    operation.release();
  });
  running.set(guildId, job);
  return job;
}
