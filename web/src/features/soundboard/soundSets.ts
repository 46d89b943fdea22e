// The sound sets the panel shows: each server's set and every sound of the user's servers ("mine"),
// fresh for a minute, loaded once at a time per set, and the play cooldown.
import { create } from 'zustand';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { guildSoundSetSchema, mineSoundPageSchema, type GuildSoundRecord, type SoundRecord } from '../../shared/wire/soundboard';

export const SET_FRESH_MS = 60_000;
const MINE_PAGES_MAX = 100;

export const STALE_REPLY: RequestOutcome = { ok: false, status: 0, json: () => Promise.resolve(null), ждатьМс: 0, имяЗапроса: null, отказ: null };

export interface SoundSet {
  list: GuildSoundRecord[];
  грузится: boolean;
  отказ: RequestOutcome | null;
  при: number;
  версия: number;
}
export interface MySounds {
  sounds: SoundRecord[];
  грузится: boolean;
  при: number;
  отказ: RequestOutcome | null;
  версия: number;
}
export interface PanelAnchor {
  якорь: HTMLElement;
  откуда: string;
}

interface SoundSetsState {
  открыт: PanelAnchor | null;
  наборы: Record<string, SoundSet>;
  мои: MySounds;
  остываниеДо: number;
}

const emptySet = (): SoundSet => ({ list: [], грузится: false, отказ: null, при: 0, версия: 0 });
const emptyMine = (): MySounds => ({ sounds: [], грузится: false, при: 0, отказ: null, версия: 0 });

export const useSoundSets = create<SoundSetsState>(() => ({ открыт: null, наборы: {}, мои: emptyMine(), остываниеДо: 0 }));

let generation = 0;
const again = new Set<string>();
const MINE = '\u0000mine';

const setOf = (guildId: string): SoundSet => useSoundSets.getState().наборы[guildId] ?? emptySet();
/** Loaded less than a minute ago and not marked stale since. */
export const isFresh = (loaded: { при: number }, now = Date.now()): boolean => loaded.при > 0 && now - loaded.при < SET_FRESH_MS;
function patchSet(guildId: string, patch: Partial<SoundSet>): void {
  useSoundSets.setState((state) => ({ наборы: { ...state.наборы, [guildId]: { ...(state.наборы[guildId] ?? emptySet()), ...patch } } }));
}
const patchMine = (patch: Partial<MySounds>) => useSoundSets.setState((state) => ({ мои: { ...state.мои, ...patch } }));

export function открыть(якорь: HTMLElement, откуда: string): void {
  useSoundSets.setState({ открыт: { якорь, откуда } });
}
export function закрыть(): void {
  useSoundSets.setState({ открыт: null });
}
export function остыть(ms: number): void {
  useSoundSets.setState({ остываниеДо: ms <= 0 ? 0 : Date.now() + ms });
}

async function readSet(guildId: string, owner: () => boolean): Promise<{ list: GuildSoundRecord[] } | { отказ: RequestOutcome }> {
  const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/soundboard`);
  if (!owner()) return { отказ: STALE_REPLY };
  if (!outcome.ok) return { отказ: outcome };
  const parsed = guildSoundSetSchema(guildId).safeParse(await outcome.json());
  return parsed.success ? { list: parsed.data.sounds } : { отказ: STALE_REPLY };
}

/** Loads a server's set unless it is fresh; a forced or following call during a load runs one more round. */
export async function загрузитьНабор(guildId: string, force = false, owner = captureSessionOwner(), follow = false): Promise<void> {
  const current = setOf(guildId);
  if (current.грузится) {
    if (force || follow) again.add(guildId);
    return;
  }
  if (!force && isFresh(current)) return;
  const at = generation;
  const version = current.версия;
  patchSet(guildId, { грузится: true });
  const result = await readSet(guildId, owner);
  if (at !== generation) return;
  const stored = setOf(guildId).версия === version;
  patchSet(guildId, stored ? { грузится: false, ...('list' in result ? { list: result.list, отказ: null, при: Date.now() } : { отказ: result.отказ }) } : { грузится: false });
  if (again.delete(guildId) || !stored) await загрузитьНабор(guildId, true, owner);
}

async function readMine(owner: () => boolean): Promise<{ sounds: SoundRecord[] } | { отказ: RequestOutcome }> {
  const sounds: SoundRecord[] = [];
  const ids = new Set<string>();
  const cursors = new Set<string>();
  let after: string | null = null;
  for (let page = 0; page < MINE_PAGES_MAX; page++) {
    const outcome = await запрос(after === null ? '/api/soundboard/mine' : `/api/soundboard/mine?after=${encodeURIComponent(after)}`);
    if (!owner()) return { отказ: STALE_REPLY };
    if (!outcome.ok) return { отказ: outcome };
    const parsed = mineSoundPageSchema.safeParse(await outcome.json());
    if (!parsed.success) return { отказ: STALE_REPLY };
    const { sounds: records, next } = parsed.data;
    if (next !== null && (cursors.has(next) || records.length === 0)) return { отказ: STALE_REPLY };
    for (const record of records) {
      if (ids.has(record.id)) return { отказ: STALE_REPLY };
      ids.add(record.id);
      sounds.push(record);
    }
    if (next === null) return { sounds };
    cursors.add(next);
    after = next;
  }
  return { отказ: STALE_REPLY };
}

/** Loads every sound of the user's servers, page by page, the same way as a set. */
export async function загрузитьМои(force = false, owner = captureSessionOwner(), follow = false): Promise<void> {
  const current = useSoundSets.getState().мои;
  if (current.грузится) {
    if (force || follow) again.add(MINE);
    return;
  }
  if (!force && isFresh(current)) return;
  const at = generation;
  const version = current.версия;
  patchMine({ грузится: true });
  const result = await readMine(owner);
  if (at !== generation) return;
  const stored = useSoundSets.getState().мои.версия === version;
  patchMine(stored ? { грузится: false, ...('sounds' in result ? { sounds: result.sounds, отказ: null, при: Date.now() } : { отказ: result.отказ }) } : { грузится: false });
  if (again.delete(MINE) || !stored) await загрузитьМои(true, owner);
}

/** Marks the set and "mine" stale and, when asked, reloads whichever is loading or loaded. */
export function забытьНабор(guildId: string, reload = true): void {
  const set = setOf(guildId);
  const mine = useSoundSets.getState().мои;
  patchSet(guildId, { при: 0, версия: set.версия + 1 });
  patchMine({ при: 0, версия: mine.версия + 1 });
  if (!reload) return;
  if (set.грузится || set.list.length > 0 || set.отказ) void загрузитьНабор(guildId, true, captureSessionOwner(), true);
  if (mine.грузится || mine.sounds.length > 0 || mine.отказ) void загрузитьМои(true, captureSessionOwner(), true);
}

/** Sign-out: a new generation, so loads in flight keep running but their results are dropped. */
export function resetSoundSets(): void {
  generation++;
  again.clear();
  useSoundSets.setState({ открыт: null, наборы: {}, мои: emptyMine(), остываниеДо: 0 });
}
