// Sticker libraries of servers and the user's own stickers of all servers. A library is kept with
// the version it was loaded for, so that a load that a change overtook is not taken.
import { create } from 'zustand';
import { запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { потолок, уровеньПодходит } from '../../shared/ceilings';
import { замороженныеЭмодзи } from '../../shared/emoji';
import type { GuildStickerLibrary, MyStickers } from '../../shared/wire/bots';
import { OneAndNext } from '../core/serialLoad';

export type StickersResult = 'есть' | 'не-пришло' | 'нет-доступа';
/** "подтверждение" (after a change) and "повтор" (the user asked again) do not wait for the gap. */
export type OwnStickerMode = 'чтение' | 'подтверждение' | 'повтор';

const FRAME_GAP_MS = 2000;
const MINE_GAP_MS = 6000;

interface StickerLibraries {
  библиотеки: Record<string, GuildStickerLibrary>;
  всеМои: MyStickers['guilds'] | null;
  внешние: boolean;
  загрузить(guild: string, force?: boolean, owner?: () => boolean, mode?: 'кадр'): Promise<StickersResult>;
  загрузитьВсеМои(owner?: () => boolean, mode?: OwnStickerMode): Promise<'есть' | 'не-пришло'>;
  кадр(guild: string): void;
  ступень(guild: string, level: string | null): void;
  положить(guild: string, library: GuildStickerLibrary): void;
  /** A change of the server's stickers went through: both sets are stale. */
  changed(guild: string): void;
  reset(): void;
}

let поколение = 0;
let versions = new Map<string, number>();
let accepted = new Map<string, number>();
let latest = new Map<string, number>();
let queues = new Map<string, OneAndNext<StickersResult>>();
let mineQueue = new OneAndNext<'есть' | 'не-пришло'>();
let mineLatest = -Infinity;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const projection = () => import('./stickerProjection').catch(() => null);

function очередь(guild: string): OneAndNext<StickersResult> {
  let found = queues.get(guild);
  if (!found) queues.set(guild, (found = new OneAndNext()));
  return found;
}

export const useStickerLibraries = create<StickerLibraries>((set, get) => {
  const alive = (generation: number, owner: () => boolean) => generation === поколение && owner();

  function dropLibrary(guild: string): void {
    accepted.delete(guild);
    set((state) => {
      const библиотеки = { ...state.библиотеки };
      delete библиотеки[guild];
      return { библиотеки };
    });
  }

  async function load(guild: string, owner: () => boolean, generation: number): Promise<StickersResult> {
    if (!alive(generation, owner)) return 'не-пришло';
    const version = versions.get(guild) ?? 0;
    latest.set(guild, Date.now());
    const outcome = await запрос(`/api/guilds/${encodeURIComponent(guild)}/stickers`);
    if (!alive(generation, owner)) return 'не-пришло';
    if (outcome.status === 403) {
      dropLibrary(guild);
      return 'нет-доступа';
    }
    if (!outcome.ok) return 'не-пришло';
    const body = await outcome.json();
    const library = (await projection())?.parseLibrary(body, guild) ?? null;
    if (!library || !alive(generation, owner) || (versions.get(guild) ?? 0) !== version) return 'не-пришло';
    accepted.set(guild, version);
    set((state) => ({ библиотеки: { ...state.библиотеки, [guild]: library } }));
    return 'есть';
  }

  async function loadMine(owner: () => boolean, generation: number): Promise<'есть' | 'не-пришло'> {
    if (!alive(generation, owner)) return 'не-пришло';
    mineLatest = Date.now();
    const outcome = await запрос('/api/me/stickers');
    if (!outcome.ok || !alive(generation, owner)) return 'не-пришло';
    const body = await outcome.json();
    const mine = (await projection())?.parseOwnStickers(body) ?? null;
    if (!mine || !alive(generation, owner)) return 'не-пришло';
    set({ всеМои: mine.guilds, внешние: mine.external });
    return 'есть';
  }

  /** The user's own set is forgotten and, when it was known, loaded again. */
  function forgetMine(mode: OwnStickerMode): void {
    const known = get().всеМои !== null;
    set({ всеМои: null });
    if (known) void get().загрузитьВсеМои(captureSessionOwner(), mode);
  }

  return {
    библиотеки: {},
    всеМои: null,
    внешние: false,
    async загрузить(guild, force = false, owner = captureSessionOwner(), mode) {
      if (!force && get().библиотеки[guild] && accepted.get(guild) === (versions.get(guild) ?? 0)) return 'есть';
      const generation = поколение;
      // The wait stays outside the queue, so that an ask in between is not held up by it.
      const wait = (latest.get(guild) ?? -Infinity) + FRAME_GAP_MS - Date.now();
      if (mode === 'кадр' && wait > 0) await sleep(wait);
      return очередь(guild).run(() => load(guild, owner, generation));
    },
    async загрузитьВсеМои(owner = captureSessionOwner(), mode = 'чтение') {
      if (mode === 'повтор') set({ всеМои: null });
      if (mode === 'чтение' && get().всеМои !== null) return 'есть';
      const generation = поколение;
      const wait = mineLatest + MINE_GAP_MS - Date.now();
      if (mode === 'чтение' && wait > 0) {
        await sleep(wait);
        if (get().всеМои !== null && generation === поколение) return 'есть';
      }
      return mineQueue.run(() => loadMine(owner, generation));
    },
    кадр(guild) {
      forgetMine('чтение');
      if (get().библиотеки[guild]) void get().загрузить(guild, true, captureSessionOwner(), 'кадр');
    },
    ступень(guild, level) {
      const key = 'стикеров на сервер';
      const limit = level !== null && уровеньПодходит(key, level) ? потолок(key, level) : потолок(key);
      const library = get().библиотеки[guild];
      if (library) {
        const frozen = new Set(замороженныеЭмодзи(library.stickers, limit));
        const stickers = library.stickers.map((sticker) => (sticker.frozen === frozen.has(sticker.id) ? sticker : { ...sticker, frozen: frozen.has(sticker.id) }));
        set((state) => ({ библиотеки: { ...state.библиотеки, [guild]: { ...library, stickers } } }));
      }
      if (get().всеМои?.some((entry) => entry.guildId === guild)) set({ всеМои: null });
    },
    положить(guild, library) {
      accepted.set(guild, versions.get(guild) ?? 0);
      set((state) => ({ библиотеки: { ...state.библиотеки, [guild]: library } }));
    },
    changed(guild) {
      versions.set(guild, (versions.get(guild) ?? 0) + 1);
      forgetMine('подтверждение');
      void get().загрузить(guild, true);
    },
    reset() {
      поколение += 1;
      versions = new Map();
      accepted = new Map();
      latest = new Map();
      queues = new Map();
      mineQueue = new OneAndNext();
      mineLatest = -Infinity;
      set({ библиотеки: {}, всеМои: null, внешние: false });
    },
  };
});
