// Who wears a role: the page reader (a cursor must repeat the page's last member and differ from the
// one asked for), the Russian count, and the gate that spaces repeated asks.
import { z } from 'zod';

const memberSchema = z.object({
  steamId64: z.string().min(1).max(64),
  name: z.string(),
  avatar: z.string().nullable(),
  nickname: z.string().nullable(),
  frame: z.string().nullable().optional(),
  role: z.enum(['owner', 'admin', 'member']).optional(),
});
const pageSchema = z.object({
  members: z.array(memberSchema).max(50),
  next: z.object({ name: z.string().max(64), userId: z.string().min(1).max(64) }).nullable(),
  total: z.number().int().min(0).optional(),
});
export type RoleMemberPage = z.infer<typeof pageSchema>;
export type Cursor = { name: string; userId: string } | null;

export function readRoleMemberPage(body: unknown, asked: Cursor): RoleMemberPage | null {
  const parsed = pageSchema.safeParse(body);
  if (!parsed.success) return null;
  const { members, next } = parsed.data;
  if (new Set(members.map((member) => member.steamId64)).size !== members.length) return null;
  if (next) {
    const last = members.at(-1);
    if (!last || last.name !== next.name || last.steamId64 !== next.userId) return null;
    if (asked && asked.name === next.name && asked.userId === next.userId) return null;
  }
  return parsed.data;
}

export function membersWord(count: number): string {
  const tens = count % 100;
  const ones = count % 10;
  const word = tens >= 11 && tens <= 14 ? 'участников' : ones === 1 ? 'участник' : ones >= 2 && ones <= 4 ? 'участника' : 'участников';
  return `${count} ${word}`;
}

/** The retry gate: a pause between asks and a silence after failures that doubles up to 30 s. */
export function backoff(pause = 250, now: () => number = Date.now) {
  let failures = 0;
  let deadline = 0;
  let last = -Infinity;
  return {
    можно: () => now() >= deadline && now() - last >= pause,
    спросили: () => void (last = now()),
    отказ: () => {
      failures += 1;
      deadline = now() + Math.min(1000 * 2 ** (failures - 1), 30_000);
    },
    удача: () => {
      failures = 0;
      deadline = 0;
    },
    сброс: () => {
      failures = 0;
      deadline = 0;
      last = -Infinity;
    },
    ждать: () => Math.max(0, deadline - now()),
    подрядОтказов: () => failures,
  };
}
