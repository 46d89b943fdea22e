// What the stand-in remembers: accounts, sessions, sign-in attempts and the answers that a test
// scripted in advance.
import { createHmac, randomBytes, randomUUID } from 'node:crypto';

export const DEFAULT_ACCOUNTS = [
  {
    steamId64: '76561198000000001',
    username: 'alice',
    email: 'alice@example.test',
    password: 'пароль-алисы',
    name: 'Алиса',
    verified: true,
  },
  {
    steamId64: '76561198000000002',
    username: 'boris',
    email: 'boris@example.test',
    password: 'пароль-бориса',
    name: 'Борис',
    verified: true,
    mfaCode: '123456',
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
};

/** How the gateway answers `msg:send`: "confirm", "refuse", "silent" or "store-and-drop" (once). */
function freshGateway() {
  return { sendMode: 'confirm', refusal: { reason: 'undeliverable' }, received: [], connections: [] };
}

export function createState(options = {}) {
  const secret = randomBytes(32);
  const state = {
    config: { ...DEFAULT_CONFIG, ...(options.config ?? {}) },
    accounts: new Map(),
    sessions: new Map(),
    tickets: new Map(),
    attempts: new Map(),
    scripts: [],
    log: [],
    chat: { channels: new Map(), byNonce: new Map(), counter: 0 },
    gateway: freshGateway(),
    settingsSaves: [],
    // Servers {id, name, icon, online, byApplication, doorClosed, members: Set} and their invite codes.
    guilds: new Map(),
    invites: new Map(),
    // Group conversations by invite code: {name, capacity, members: Set}.
    groupInvites: new Map(),
    // Accounts saved on this device, by id, newest last.
    savedAccounts: [],
    // The Steam sign-in waiting for consent: {steamId64, name, avatar, isNew, view, pendingRef} or null.
    steamPending: null,
  };
  for (const account of options.accounts ?? DEFAULT_ACCOUNTS) state.accounts.set(account.steamId64, { ...account });

  state.findAccount = (identifier) => {
    const key = String(identifier).trim().toLowerCase();
    for (const account of state.accounts.values()) {
      if (account.username === key || account.email === key) return account;
    }
    return null;
  };

  state.openSession = (account) => {
    const token = randomBytes(24).toString('base64url');
    state.sessions.set(token, { steamId64: account.steamId64, revoked: false });
    return token;
  };

  state.sign = (text) => createHmac('sha256', secret).update(text).digest('base64url');

  state.newTicket = (account) => {
    const ticket = randomUUID();
    state.tickets.set(ticket, account.steamId64);
    return ticket;
  };

  state.reset = () => {
    state.config = { ...DEFAULT_CONFIG, ...(options.config ?? {}) };
    state.accounts.clear();
    for (const account of options.accounts ?? DEFAULT_ACCOUNTS) state.accounts.set(account.steamId64, { ...account });
    state.sessions.clear();
    state.tickets.clear();
    state.attempts.clear();
    state.scripts.length = 0;
    state.log.length = 0;
    state.guilds.clear();
    state.invites.clear();
    state.groupInvites.clear();
    state.savedAccounts.length = 0;
    state.steamPending = null;
    state.chat = { channels: new Map(), byNonce: new Map(), counter: 0 };
    state.gateway = freshGateway();
    state.settingsSaves = [];
    state.gatewayServer?.drop({ code: 1001 });
  };
  return state;
}

export function publicUser(account) {
  return {
    steamId64: account.steamId64,
    name: account.name,
    avatar: account.avatar ?? null,
    status: 'online',
    provider: 'local',
    settings: account.settings ?? {},
    suspended: account.suspended === true,
  };
}
