// The server's header record behind the sidebar banner: read from the service, kept in memory per
// server and checked against the server record, with the last banner path per server kept on the
// device so that the banner shows at once on the next start.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { UPLOAD_PATH } from '../../shared/wire/common';
import { оформлениеОткрыто } from '../../shared/wire/guildProfile';
import { loadWireValidation, checkSafely } from '../../shared/wireValidation';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export interface GuildHeaderRecord {
  id: string;
  banner: string | null;
  animatedBanner: string | null;
  bannerColor: string | null;
  level: string | null;
  revision: number;
  boostRevision?: string;
  boosts?: number;
}

/** What the banner is checked against: the server record as the store holds it. */
export interface BannerGuild {
  id: string;
  level?: string | null;
  boosts?: number;
  boostRevision?: string;
  banner?: string | null;
}

interface Cached {
  account: string;
  owner: () => boolean;
  header: GuildHeaderRecord;
  at: number;
  level: string | null;
  signal: string;
}

export const BANNERS_KEY = STORAGE_KEYS.guildBanners;
const KEPT_GUILDS = 200;
const FRESH_MS = 60_000;
const REFRESH_SPREAD_MS = 5_000;
const RETRIES_429 = 2;
const RETRY_CAP_MS = 10_000;
const RETRY_SPREAD_MS = 1_000;
const HEADER_KEYS = ['id', 'banner', 'animatedBanner', 'bannerColor', 'level', 'revision', 'boostRevision', 'boosts'] as const;

const memory = new Map<string, Cached>();

export const bannerUnlocked = (level: unknown): boolean => оформлениеОткрыто('banner', level);

/** What changes when the server's banner may have changed: the level, the boost revision, the listed banner. */
export const changeSignal = (guild: BannerGuild): string => `${guild.level ?? ''}|${guild.boostRevision ?? ''}|${guild.banner ?? ''}`;

/** Keeps a record only while it agrees with the server record and is not older than the one held. */
export function headerAgrees(guild: BannerGuild, held: GuildHeaderRecord | undefined, incoming: GuildHeaderRecord): boolean {
  if (incoming.id !== guild.id) return false;
  if ((incoming.level ?? null) !== (guild.level ?? null)) return false;
  if (incoming.boostRevision !== undefined && guild.boostRevision !== undefined && incoming.boostRevision !== guild.boostRevision) return false;
  if (incoming.boosts !== undefined && guild.boosts !== undefined && incoming.boosts !== guild.boosts) return false;
  return !held || incoming.revision >= held.revision;
}

/** Checks a header record, leaving out keys the schema does not know. */
export function readHeader(value: unknown): GuildHeaderRecord | null {
  if (!value || typeof value !== 'object') return null;
  const known = Object.fromEntries(HEADER_KEYS.filter((key) => key in value).map((key) => [key, (value as Record<string, unknown>)[key]]));
  const checked = checkSafely('guildProfileHeaderSchema', known);
  return checked.success ? (checked.data as GuildHeaderRecord) : null;
}

/** The stored banner paths with this one moved to the newest place; the oldest beyond 200 drop out. */
export function withBannerPath(stored: Record<string, string>, guildId: string, path: string | null): Record<string, string> {
  const next = { ...stored };
  delete next[guildId];
  if (path) next[guildId] = path;
  const keys = Object.keys(next);
  for (const key of keys.slice(0, Math.max(0, keys.length - KEPT_GUILDS))) delete next[key];
  return next;
}

export function storedBanners(): Record<string, string> {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(BANNERS_KEY) ?? '{}');
    if (!value || typeof value !== 'object' || Array.isArray(value)) return {};
    // Only the service's own pictures are taken from the device's store.
    return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === 'string' && UPLOAD_PATH.test(entry[1])));
  } catch {
    return {};
  }
}

function storeBannerPath(guildId: string, path: string | null): void {
  const stored = storedBanners();
  if (stored[guildId] === (path ?? undefined)) return;
  try {
    localStorage.setItem(BANNERS_KEY, JSON.stringify(withBannerPath(stored, guildId, path)));
  } catch {
    // A full or closed storage only costs the instant banner of the next start.
  }
}

function remember(guild: BannerGuild, account: string, owner: () => boolean, header: GuildHeaderRecord): void {
  memory.delete(guild.id);
  memory.set(guild.id, { account, owner, header, at: Date.now(), level: guild.level ?? null, signal: changeSignal(guild) });
  for (const key of [...memory.keys()].slice(0, Math.max(0, memory.size - KEPT_GUILDS))) memory.delete(key);
  storeBannerPath(guild.id, header.banner);
}

/** Takes a record that arrived (read or pushed) when it agrees; answers the record now held. */
export function acceptHeader(guild: BannerGuild, account: string, owner: () => boolean, incoming: GuildHeaderRecord): GuildHeaderRecord | null {
  const held = memory.get(guild.id);
  const current = held && held.account === account ? held.header : undefined;
  if (!headerAgrees(guild, current, incoming)) return current ?? null;
  remember(guild, account, owner, incoming);
  return incoming;
}

export const heldHeader = (guildId: string, account: string | undefined): GuildHeaderRecord | null => {
  const held = memory.get(guildId);
  return held && held.account === account && held.owner() ? held.header : null;
};

/** The wait before another try after a 429: the reply's, else the client's, else a second; at most 10 s. */
export function retryWaitMs(outcome: Pick<RequestOutcome, 'отказ' | 'ждатьМс'>, spread: number): number {
  const asked = outcome.отказ?.retryAfterMs;
  const wait = typeof asked === 'number' && asked > 0 ? asked : outcome.ждатьМс > 0 ? outcome.ждатьМс : 1000;
  return Math.min(wait, RETRY_CAP_MS) + spread * RETRY_SPREAD_MS;
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/**
 * Reads the header record unless a fresh copy for the same account and server state is held.
 * Failures are silent: the held or stored banner stays.
 */
export async function loadHeader(guild: BannerGuild, account: string, owner: () => boolean, random: () => number = Math.random): Promise<GuildHeaderRecord | null> {
  const held = memory.get(guild.id);
  const same = held && held.account === account && held.owner() && held.signal === changeSignal(guild);
  if (same && Date.now() - held.at < FRESH_MS) return held.header;
  if (held) await sleep(random() * REFRESH_SPREAD_MS);
  await loadWireValidation().catch(() => undefined);
  for (let attempt = 0; ; attempt += 1) {
    if (!owner()) return null;
    // The 429 rule is this read's own, so the client's retries stay out of it.
    const outcome = await запрос(`/api/guilds/${encodeURIComponent(guild.id)}/profile?surface=header`, { cache: 'no-store' }, { retry: false });
    if (!owner()) return null;
    if (outcome.status === 429 && attempt < RETRIES_429) {
      await sleep(retryWaitMs(outcome, random()));
      continue;
    }
    if (!outcome.ok) return null;
    const body = await outcome.json().catch(() => null);
    const header = readHeader((body as { header?: unknown } | null)?.header);
    return header ? acceptHeader(guild, account, owner, header) : null;
  }
}

/** For tests: forget the held records. */
export const forgetHeaders = (): void => memory.clear();
