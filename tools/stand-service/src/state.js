// What the stand-in remembers: accounts, sessions, sign-in attempts and the answers that a test
// scripted in advance. Accounts and sessions are kept in the data folder when one is given:
// passwords as salted keys, sessions by the SHA-256 of their token, which is all a check needs.
import { createHash, createHmac, randomBytes, randomUUID } from 'node:crypto';
import { hashPassword } from './passwords.js';
import { isSuspended } from './standing.js';
import { loadStore, saveStore } from './store.js';

export const BORIS_MFA_SECRET = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ';

export const DEFAULT_ACCOUNTS = [
  {
    steamId64: '76561198000000001',
    username: 'alice',
    email: 'alice@example.test',
    password: 'пароль-алисы',
    name: 'Алиса',
    verified: true,
    // Accounts that have seen the current look already: the frame has nothing to migrate.
    settings: { theme: 'ash', themeEpoch: 1 },
  },
  {
    steamId64: '76561198000000002',
    username: 'boris',
    email: 'boris@example.test',
    password: 'пароль-бориса',
    name: 'Борис',
    verified: true,
    // The authenticator secret the tests compute boris's codes from (RFC 6238).
    mfaSecret: BORIS_MFA_SECRET,
    settings: { theme: 'ash', themeEpoch: 1 },
  },
];

export const DEFAULT_CONFIG = {
  // Failed sign-ins per identifier before the service asks for a proof of work.
  captchaAfter: 0,
  // Failed sign-ins per identifier before it answers 429.
  lockAfter: 5,
  lockSeconds: 30,
  challengeDifficulty: 8,
  turnstileSiteKey: null,
  // Whether a Steam consent must carry a proof of work.
  consentCaptcha: false,
  // The local media room voice grants are minted for {url, apiKey, apiSecret}; null: voice is unavailable.
  voiceRoom: null,
  // A regional connection {region, generation, revision} every voice grant carries; null: none.
  voiceRegion: null,
  // Whether voice grants ask the page to send with DTX.
  voiceDtx: false,
  // What "/download/latest.json" announces.
  latestVersion: '0.8.52',
  latestNotes: '',
  // {file, signature}: the update package "/download/package" serves and its minisign signature text.
  updatePackage: null,
};

/** How the gateway answers `msg:send`: "confirm", "refuse", "silent" or "store-and-drop" (once). */
function freshGateway() {
  return { sendMode: 'confirm', refusal: { reason: 'undeliverable' }, received: [], receivedBytes: 0, connections: [], opened: 0, holdUntil: 0 };
}

const freshPolicy = () => ({ ceilings: [], capabilities: [] });

// Sessions older than the session cookie's life are forgotten when the store is read.
export const SESSION_MAX_AGE_MS = 30 * 24 * 3600 * 1000;

export const tokenHash = (token) => createHash('sha256').update(String(token)).digest('hex');

/** The accounts a fresh stand starts with, passwords turned into salted keys. */
async function seedAccounts(accounts) {
  return Promise.all(
    accounts.map(async ({ password, ...account }) => ({ ...account, passwordHash: password ? await hashPassword(password) : null })),
  );
}

export async function createState(options = {}) {
  const secret = randomBytes(32);
  const seeds = await seedAccounts(options.accounts ?? DEFAULT_ACCOUNTS);
  const state = {
    config: { ...DEFAULT_CONFIG, ...(options.config ?? {}) },
    // Accounts by id; each holds `passwordHash`, never the password.
    accounts: new Map(),
    // Sessions {steamId64, revoked, createdAt} by the SHA-256 of their token.
    sessions: new Map(),
    tickets: new Map(),
    attempts: new Map(),
    scripts: [],
    log: [],
    chat: { channels: new Map(), byNonce: new Map(), counter: 0 },
    gateway: freshGateway(),
    playing: new Map(),
    settingsSaves: [],
    // The letters the account pages sent: {to, code} or {to, link}, for tests.
    mail: [],
    // Service notices shown to every account, and the read marks they received.
    notices: [],
    noticesRead: [],
    // With a lived-in account: the presence the gateway greets with, by person (else null).
    presenceOf: null,
    // Servers {id, name, icon, online, byApplication, doorClosed, members: Set} and their invite codes.
    guilds: new Map(),
    invites: new Map(),
    // Group conversations by invite code: {name, capacity, members: Set}.
    groupInvites: new Map(),
    // Direct and group conversations by channel id: the set of their participants.
    conversations: new Map(),
    // Groups among them by channel id: {name, createdBy, capacity}.
    groups: new Map(),
    // Accounts saved on this device, by id, newest last.
    savedAccounts: [],
    // Who sits in which voice room, by channel id, as the last `voice:state` frame said.
    voiceRooms: new Map(),
    // The page proofs minted into regional grants, by person (newest last), and the call session
    // each person's page announced with a confirmed proof: {channelId, session}.
    voiceProofs: new Map(),
    voiceSessions: new Map(),
    // The route notices' receipts the pages sent {by, receipt, intent}, for tests.
    voiceRouteReceipts: [],
    // The bodies of the last voice grant requests {path, body}, and the client reports, for tests.
    voiceGrantBodies: [],
    clientReports: [],
    // The Steam sign-in waiting for consent: {steamId64, name, avatar, isNew, view, pendingRef} or null.
    steamPending: null,
    // The live ceiling deviations and capability levels the bootstrap carries.
    policy: freshPolicy(),
  };

  const seed = () => {
    state.accounts.clear();
    for (const account of seeds) state.accounts.set(account.steamId64, { ...account });
    state.sessions.clear();
  };

  /** Writes accounts and sessions to the data folder, when there is one. */
  state.save = () => {
    if (!options.dataDir) return;
    const sessions = [...state.sessions].map(([hash, session]) => ({ hash, ...session }));
    saveStore(options.dataDir, { accounts: [...state.accounts.values()], sessions });
  };

  const stored = options.dataDir ? loadStore(options.dataDir) : null;
  if (stored) {
    for (const account of stored.accounts) state.accounts.set(account.steamId64, account);
    const oldest = Date.now() - SESSION_MAX_AGE_MS;
    for (const { hash, ...session } of stored.sessions) if (session.createdAt >= oldest) state.sessions.set(hash, session);
  } else {
    seed();
    state.save();
  }

  state.findAccount = (identifier) => {
    const key = String(identifier).trim().toLowerCase();
    for (const account of state.accounts.values()) {
      if (account.username === key || account.email === key) return account;
    }
    return null;
  };

  /**
   * A new session. `device`: the user agent that signed in and whether it is the program or a
   * browser; `mintedBy`: the hash of the browser session an app token was handed out from.
   */
  state.openSession = (account, device = {}, mintedBy) => {
    const token = randomBytes(24).toString('base64url');
    state.sessions.set(tokenHash(token), { steamId64: account.steamId64, revoked: false, createdAt: Date.now(), agent: device.agent ?? null, client: device.client ?? 'web', ...(mintedBy ? { mintedBy } : {}) });
    state.save();
    return token;
  };

  /** The session of a token, revoked ones included, or null. */
  state.sessionFor = (token) => state.sessions.get(tokenHash(token)) ?? null;

  /** Ends the token's session and the browser session its app token came from, if any. */
  state.closeSession = (token) => {
    const hash = tokenHash(token);
    const mintedBy = state.sessions.get(hash)?.mintedBy;
    const closed = state.sessions.delete(hash);
    if ((mintedBy && state.sessions.delete(mintedBy)) || closed) state.save();
  };

  state.sign = (text) => createHmac('sha256', secret).update(text).digest('base64url');

  state.newTicket = (account) => {
    const ticket = randomUUID();
    state.tickets.set(ticket, account.steamId64);
    return ticket;
  };

  state.reset = () => {
    state.config = { ...DEFAULT_CONFIG, ...(options.config ?? {}) };
    seed();
    state.save();
    state.tickets.clear();
    state.attempts.clear();
    state.scripts.length = 0;
    state.log.length = 0;
    state.guilds.clear();
    state.invites.clear();
    state.groupInvites.clear();
    state.conversations.clear();
    state.groups.clear();
    state.savedAccounts.length = 0;
    state.circles?.clear();
    state.blocks?.clear();
    state.ignores?.clear();
    state.notes?.clear();
    state.groupLinks?.clear();
    state.steamFriends = null;
    state.officialGuild = null;
    state.voiceRooms.clear();
    state.playing.clear();
    state.voiceGrantBodies = [];
    state.voiceProofs.clear();
    state.voiceSessions.clear();
    state.voiceRouteReceipts = [];
    state.clientReports = [];
    state.steamPending = null;
    state.policy = freshPolicy();
    state.chat = { channels: new Map(), byNonce: new Map(), counter: 0 };
    state.gateway = freshGateway();
    state.settingsSaves = [];
    state.mail = [];
    state.notices = [];
    state.noticesRead = [];
    state.presenceOf = null;
    state.gatewayServer?.drop({ code: 1001 });
  };
  return state;
}

const OWN_LOOK_FIELDS = ['username', 'frame', 'nameplate', 'nameStyle', 'badge', 'guildTag'];

export function publicUser(account) {
  return {
    steamId64: account.steamId64,
    name: account.name,
    avatar: account.avatar ?? null,
    status: 'online',
    provider: account.provider ?? 'local',
    settings: account.settings ?? {},
    suspended: account.suspended === true || isSuspended(account),
    ...(account.bots ? { bots: true } : {}),
    ...(account.isAdmin ? { isAdmin: true } : {}),
    ...(account.level ? { level: account.level, levelUntil: account.levelUntil ?? null } : {}),
    ...(account.ceilings ? { ceilings: account.ceilings } : {}),
    ...(account.deleteAfter ? { deleteAfter: account.deleteAfter } : {}),
    // The handle and the looks the person wears, as the real record carries them when set.
    ...Object.fromEntries(OWN_LOOK_FIELDS.filter((field) => account[field]).map((field) => [field, account[field]])),
  };
}
