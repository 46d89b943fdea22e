// Bot applications as their owners keep them: at most 20 a person, a token of the "qrnbot_" shape
// shown once and kept only as its hash, the commands the bot's program registered, the address
// its events go to and the secret they are signed with, and what the catalogue may show of them.
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { botPlatformOf } from './botPlatform.js';

export const APPS_PER_OWNER = 20;
const COMMANDS = 100;
const OPTIONS = 25;
const COMMAND_NAME = /^[a-z][a-z0-9_-]{0,31}$/;
const OPTION_TYPES = new Set(['string', 'integer', 'boolean', 'user', 'channel']);

export function botAppsOf(state) {
  state.botApps ??= new Map();
  return state.botApps;
}

const hashOf = (token) => createHash('sha256').update(token).digest('hex');
const secret43 = () => randomBytes(32).toString('base64url');

/** A fresh token for the application; only its hash is kept. */
export function issueToken(app) {
  const token = `qrnbot_${app.id}_${secret43()}`;
  app.tokenHash = hashOf(token);
  app.tokenActive = !app.disabled;
  app.tokenVersion += 1;
  return token;
}

export function revokeToken(app) {
  app.tokenHash = null;
  app.tokenActive = false;
  app.tokenVersion += 1;
  app.listed = false;
}

/** The application a bot token belongs to, while the token is the current one. */
export function appOfToken(state, token) {
  const match = /^qrnbot_([0-9a-f-]{36})_[A-Za-z0-9_-]{43}$/.exec(token ?? '');
  const app = match ? botAppsOf(state).get(match[1]) : undefined;
  return app && app.tokenActive && app.tokenHash === hashOf(token) ? app : null;
}

export const ownedBy = (state, ownerId) => [...botAppsOf(state).values()].filter((app) => app.ownerId === ownerId);

/** A new application of the person, with its first token. */
export function createApp(state, ownerId, name) {
  const id = randomUUID();
  const app = {
    id,
    ownerId,
    serviceId: `b${randomBytes(12).toString('hex')}`,
    kind: 'bot',
    name,
    description: '',
    icon: null,
    botAvatar: null,
    tokenHash: null,
    tokenActive: false,
    tokenVersion: 0,
    disabled: false,
    public: true,
    messageContent: false,
    listed: false,
    defaultPermissions: 0,
    eventsUrl: null,
    eventsVersion: 0,
    eventsSecret: null,
    catalogBlockedAt: null,
    catalogBlockedReason: null,
    createdAt: new Date().toISOString(),
    commands: { revision: 0, items: [] },
  };
  const token = issueToken(app);
  botAppsOf(state).set(id, app);
  return { app, token };
}

export const installCountOf = (state, app) => [...botPlatformOf(state).installs.values()].filter((list) => list.some((item) => item.applicationId === app.id)).length;

/** The application as its owner reads it. */
export function ownerView(state, app) {
  const { id, serviceId, kind, name, description, icon, botAvatar, tokenActive, tokenVersion, disabled, listed, messageContent, defaultPermissions, eventsUrl, eventsVersion, catalogBlockedAt, catalogBlockedReason, createdAt } = app;
  return { id, serviceId, kind, name, description, icon, botAvatar, tokenActive, tokenVersion, disabled, public: app.public, messageContent, listed, defaultPermissions, installCount: installCountOf(state, app), eventsUrl, eventsVersion, eventsSecretSet: app.eventsSecret !== null, catalogBlockedAt, catalogBlockedReason, createdAt };
}

/** What the catalogue asks of a bot before it may be listed. */
export const catalogEligible = (app) => app.public && app.icon !== null && app.description.trim().length >= 20 && app.tokenActive && !app.disabled && app.catalogBlockedAt === null;

/** After a change: a bot that no longer meets the catalogue's rules leaves it. */
export function keepCatalogHonest(app) {
  if (app.listed && !catalogEligible(app)) app.listed = false;
}

export function catalogEntry(state, app) {
  const owner = state.accounts.get(app.ownerId);
  return { id: app.id, name: app.name, description: app.description, icon: app.icon, botAvatar: app.botAvatar, serviceId: app.serviceId, installCount: installCountOf(state, app), ownerName: owner?.name ?? null, official: app.official === true };
}

const text = (value, min, max) => typeof value === 'string' && value.trim().length >= min && value.trim().length <= max;

/** The commands a bot's program registers, checked whole; null when any of them is malformed. */
export function readCommands(body) {
  const list = Array.isArray(body) ? body : body?.commands;
  if (!Array.isArray(list) || list.length > COMMANDS) return null;
  const names = new Set();
  const items = [];
  for (const command of list) {
    if (command === null || typeof command !== 'object' || !COMMAND_NAME.test(command.name) || !text(command.description, 1, 100) || names.has(command.name)) return null;
    names.add(command.name);
    const options = command.options ?? [];
    if (!Array.isArray(options) || options.length > OPTIONS) return null;
    const optionNames = new Set();
    for (const option of options) {
      if (option === null || typeof option !== 'object' || !COMMAND_NAME.test(option.name) || !text(option.description, 1, 100) || !OPTION_TYPES.has(option.type) || optionNames.has(option.name)) return null;
      if (option.required !== undefined && typeof option.required !== 'boolean') return null;
      optionNames.add(option.name);
    }
    items.push({ name: command.name, description: command.description.trim(), options: options.map((option) => ({ name: option.name, description: option.description.trim(), type: option.type, required: option.required === true })) });
  }
  return items;
}
