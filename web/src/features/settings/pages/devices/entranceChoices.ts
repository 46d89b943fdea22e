// The user's entrance sounds as the voice page keeps them: read whole in pages (one read at a time,
// the latest request queued behind it), written one scope at a time, and held back after a write
// whose outcome is unknown until a read settles it.
import { z } from 'zod';
import { createStore } from 'zustand/vanilla';
import { запрос } from '../../../../services/api/apiClient';
import { текстКодаОтказа } from '../../../../services/refusals/refusalTexts';

const PATH = '/api/soundboard/entrance';
const PAGE_MAX = 200;
const WRITE_REFUSED = 'Не удалось сохранить звук входа.';

const choiceSchema = z.object({
  scope: z.string().max(32),
  soundId: z.string().min(3).max(40),
  sourceGuildId: z.string().min(1).max(32).nullable(),
});
const pageSchema = z.object({ choices: z.array(choiceSchema).max(PAGE_MAX), next: z.string().min(1).max(32).nullable() });

export type EntranceChoice = z.infer<typeof choiceSchema>;

export interface EntranceState {
  choices: EntranceChoice[] | null;
  busy: 'reading' | 'writing' | null;
  unknown: boolean;
  readFailure: string | null;
  writeFailure: string | null;
}

class ReadFailure extends Error {
  constructor(readonly accountChanged: boolean) {
    super('entrance read');
  }
}

async function readAll(): Promise<EntranceChoice[]> {
  const all: EntranceChoice[] = [];
  const seen = new Set<string>();
  let after: string | null = null;
  for (;;) {
    const outcome = await запрос(after === null ? PATH : `${PATH}?after=${encodeURIComponent(after)}`);
    if (!outcome.ok) throw new ReadFailure(outcome.status === 0 && outcome.почему === undefined);
    const page = pageSchema.safeParse(await outcome.json().catch(() => null));
    if (!page.success) throw new ReadFailure(false);
    for (const choice of page.data.choices) {
      if (seen.has(choice.scope)) throw new ReadFailure(false);
      seen.add(choice.scope);
      all.push(choice);
    }
    const { next, choices } = page.data;
    if (next === null) return all;
    if (choices.length === 0 || next !== choices.at(-1)?.scope || next === after) throw new ReadFailure(false);
    after = next;
  }
}

/** "guild:sound" is a guild's sound, "b:…" a built-in one, "" none. */
export function splitSoundId(id: string): { soundId: string | null; sourceGuildId: string | null } {
  if (id === '') return { soundId: null, sourceGuildId: null };
  if (id.startsWith('b:')) return { soundId: id, sourceGuildId: null };
  const colon = id.indexOf(':');
  return colon > 0 ? { soundId: id.slice(colon + 1), sourceGuildId: id.slice(0, colon) } : { soundId: id, sourceGuildId: null };
}

const unknownStatus = (status: number) => status === 0 || status < 400 || status === 408 || status >= 500;

export function createEntranceChoices() {
  const store = createStore<EntranceState>()(() => ({ choices: null, busy: null, unknown: false, readFailure: null, writeFailure: null }));
  let queued = false;

  async function read(): Promise<void> {
    if (store.getState().busy !== null) {
      queued = true;
      return;
    }
    store.setState({ busy: 'reading', readFailure: null, writeFailure: null });
    try {
      const choices = await readAll();
      store.setState({ choices, unknown: false, busy: null });
    } catch (error) {
      const changed = error instanceof ReadFailure && error.accountChanged;
      store.setState({ busy: null, readFailure: changed ? 'Не удалось подтвердить выбор звука входа.' : 'Не удалось загрузить выбор звука входа. Повторите чтение.' });
    }
    if (queued) {
      queued = false;
      await read();
    }
  }

  /** False when the write is not allowed now; a refusal or unknown outcome lands in the state. */
  async function write(scope: string, id: string, capable: boolean): Promise<boolean> {
    const now = store.getState();
    if (now.busy !== null || now.choices === null || now.unknown || (id !== '' && !capable)) return false;
    const { soundId, sourceGuildId } = splitSoundId(id);
    store.setState({ busy: 'writing', writeFailure: null });
    let status = 0;
    let body: unknown = null;
    let refusal: Record<string, unknown> | null = null;
    try {
      const outcome = await запрос(PATH, { method: 'PUT', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ guildId: scope === '' ? null : scope, soundId, sourceGuildId }) });
      status = outcome.status;
      refusal = outcome.отказ;
      body = outcome.ok ? await outcome.json().catch(() => null) : null;
    } catch {
      // An exception leaves the outcome unknown, as status 0 says.
    }
    const confirmed = status >= 200 && status < 300 && typeof body === 'object' && body !== null && (body as { ok?: unknown }).ok === true;
    if (confirmed) {
      const rest = (store.getState().choices ?? []).filter((choice) => choice.scope !== scope);
      store.setState({ busy: null, choices: soundId === null ? rest : [...rest, { scope, soundId, sourceGuildId }] });
      return true;
    }
    if (unknownStatus(status)) store.setState({ busy: null, unknown: true });
    else store.setState({ busy: null, writeFailure: текстКодаОтказа(refusal) ?? WRITE_REFUSED });
    return true;
  }

  return { store, read, write };
}
