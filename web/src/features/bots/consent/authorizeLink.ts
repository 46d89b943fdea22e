// The link that adds a bot to a guild: "/oauth2/authorize" with the application id, the scope
// "bot", an optional permission mask and guild. Read strictly (a broken link opens nothing), built
// absolute on the service's web origin, and kept for an hour across a sign-in.
import { publicPageUrl, trustedOrigins } from '../../../services/api/serviceOrigins';
import { maskWithout, MASK_CEILING, PERM } from '../../../shared/permissionBits';

export interface BotLink {
  applicationId: string;
  permissions: number | null;
  guildId: string | null;
  lockGuild: boolean;
}

const PATH = '/oauth2/authorize';
const MAX_QUERY = 600;
const KEPT_MS = 60 * 60 * 1000;
const PENDING_KEY = 'quorin.botAdd';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const GUILD = /^[A-Za-z0-9-]{1,64}$/;

/** The link's request, or null when it is not a valid bot link; `origins` are the recognised ones. */
export function readBotLink(address: string | URL, origins: readonly string[] = trustedOrigins()): BotLink | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (!origins.includes(url.origin) || (url.pathname !== PATH && url.pathname !== `${PATH}/`)) return null;
  if (url.search.length - 1 > MAX_QUERY) return null;
  const query = url.searchParams;
  const applicationId = (query.get('client_id') ?? '').toLowerCase();
  if (!UUID.test(applicationId)) return null;
  const scope = query.get('scope');
  if (scope !== null && !scope.split(/[\s+]+/).includes('bot')) return null;
  const digits = query.get('permissions') ?? '';
  const asked = /^\d{1,16}$/.test(digits) ? Number(digits) : null;
  const permissions = asked !== null && Number.isSafeInteger(asked) && asked <= MASK_CEILING ? maskWithout(asked, PERM.ADMIN) : null;
  const given = query.get('guild_id') ?? '';
  const guildId = GUILD.test(given) ? given : null;
  return { applicationId, permissions, guildId, lockGuild: guildId !== null && query.get('disable_guild_select') === 'true' };
}

/** The absolute link for an application, a mask (never with ADMIN) and optionally one guild. */
export function botLink(applicationId: string, permissions: number, guildId: string | null = null): string {
  const query = new URLSearchParams({ client_id: applicationId, permissions: String(maskWithout(permissions, PERM.ADMIN)), scope: 'bot' });
  if (guildId !== null) {
    query.set('guild_id', guildId);
    query.set('disable_guild_select', 'true');
  }
  return publicPageUrl(`${PATH}?${query.toString()}`);
}

/** Keeps a link that opened the page so that it still opens after the sign-in. */
export function keepPendingLink(link: BotLink, storage: Storage = localStorage, now = Date.now()): void {
  try {
    storage.setItem(PENDING_KEY, JSON.stringify({ ...link, at: now }));
  } catch {
    // Without storage the link simply does not outlive the sign-in.
  }
}

/** The kept link, read once: gone when broken, from the future or older than an hour. */
export function takePendingLink(storage: Storage = localStorage, now = Date.now(), origins: readonly string[] = trustedOrigins()): BotLink | null {
  let text: string | null;
  try {
    text = storage.getItem(PENDING_KEY);
    storage.removeItem(PENDING_KEY);
  } catch {
    return null;
  }
  if (text === null || text.length > MAX_QUERY) return null;
  let kept: Record<string, unknown>;
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed === null || typeof parsed !== 'object') return null;
    kept = parsed as Record<string, unknown>;
  } catch {
    return null;
  }
  const at = kept.at;
  if (typeof kept.applicationId !== 'string' || typeof at !== 'number' || at > now || now - at > KEPT_MS) return null;
  const guildId = typeof kept.guildId === 'string' ? kept.guildId : null;
  const permissions = typeof kept.permissions === 'number' ? kept.permissions : 0;
  const rebuilt = new URL(botLink(kept.applicationId, permissions, kept.lockGuild === true ? guildId : null));
  if (guildId !== null && kept.lockGuild !== true) rebuilt.searchParams.set('guild_id', guildId);
  if (typeof kept.permissions !== 'number') rebuilt.searchParams.delete('permissions');
  return readBotLink(rebuilt, [...origins, rebuilt.origin]);
}
