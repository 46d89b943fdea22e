// The accounts and sessions the stand-in remembers across restarts: one small JSON file in the
// user's data folder, replaced whole (temporary file, then rename) so that a crash mid-write leaves
// the previous file. A file that cannot be read is reported and set aside, never fatal.
import { closeSync, fsyncSync, mkdirSync, openSync, readFileSync, renameSync, rmSync, writeSync } from 'node:fs';
import { homedir } from 'node:os';
import { isAbsolute, join } from 'node:path';
import { z } from 'zod';

const FILE_NAME = 'stand.json';

const fileSchema = z.object({
  version: z.literal(1),
  accounts: z.array(
    z.looseObject({
      steamId64: z.string().min(1),
      username: z.string(),
      email: z.string(),
      name: z.string(),
      passwordHash: z.string().nullable(),
      verified: z.boolean(),
    }),
  ),
  sessions: z.array(
    z.object({
      hash: z.string().regex(/^[0-9a-f]{64}$/),
      steamId64: z.string().min(1),
      revoked: z.boolean(),
      createdAt: z.number().int(),
      mintedBy: z.string().regex(/^[0-9a-f]{64}$/).optional(),
      agent: z.string().nullable().optional(),
      client: z.enum(['web', 'app']).optional(),
    }),
  ),
});

/** "$XDG_DATA_HOME/quorin-stand", by default "~/.local/share/quorin-stand". */
export function dataFolder(env = process.env) {
  const base = env.XDG_DATA_HOME && isAbsolute(env.XDG_DATA_HOME) ? env.XDG_DATA_HOME : join(env.HOME || homedir(), '.local', 'share');
  return join(base, 'quorin-stand');
}

const report = (text) => console.error(`заглушка сервиса: ${text}`);

/** What the folder's file holds: {accounts, sessions}, or null when there is nothing usable. */
export function loadStore(folder) {
  const file = join(folder, FILE_NAME);
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch (error) {
    if (error.code !== 'ENOENT') report(`не прочитать ${file} (${error.code ?? error.message}), начинаю с учётных записей по умолчанию`);
    return null;
  }
  let parsed;
  try {
    parsed = fileSchema.safeParse(JSON.parse(text));
  } catch {
    parsed = { success: false };
  }
  if (parsed.success) return { accounts: parsed.data.accounts, sessions: parsed.data.sessions };
  const aside = `${file}.corrupt`;
  try {
    renameSync(file, aside);
    report(`${file} повреждён; отложен как ${aside}, заведён новый`);
  } catch (error) {
    report(`${file} повреждён и будет заменён (отложить не вышло: ${error.code ?? error.message})`);
  }
  return null;
}

/** Replaces the folder's file with these accounts and sessions; false (reported) when it cannot. */
export function saveStore(folder, { accounts, sessions }) {
  const file = join(folder, FILE_NAME);
  const temporary = `${file}.${process.pid}.tmp`;
  try {
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    const fd = openSync(temporary, 'w', 0o600);
    try {
      writeSync(fd, JSON.stringify({ version: 1, accounts, sessions }));
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    renameSync(temporary, file);
    return true;
  } catch (error) {
    rmSync(temporary, { force: true });
    report(`не записать ${file} (${error.code ?? error.message}); учётные записи и сеансы живут только до перезапуска`);
    return false;
  }
}
