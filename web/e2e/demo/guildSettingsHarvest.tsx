// A build-time page: the server settings window rendered on every page for the owner of a sample
// server, the service answered from canned records, each page harvested by the search's own rules.
// The index tool drives it; never shipped.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../src/app/app.css';
import '../../src/app/frame.css';
import '../../src/app/chunkTable';
import { loadChunk } from '../../src/kit/chunks';
import { GuildSettingsModal } from '../../src/features/guildSettings/GuildSettingsModal';
import { GUILD_GROUPS } from '../../src/features/guildSettings/guildSections';
import { harvestPage } from '../../src/features/settings/search/harvest';
import { mergeHarvests, type DeviceHarvest } from '../../src/features/settings/search/harvestMerge';
import { sessionCore } from '../../src/services/session/sessionCore';
import { useSession } from '../../src/services/session/useSession';
import type { SessionUser } from '../../src/services/session/meRecord';
import { useApp } from '../../src/store';

const USER: SessionUser = { steamId64: 'local:harvest', name: 'Сбор', avatar: null, status: 'online', provider: 'local', bots: true, settings: {} };
const GUILD = 'g-harvest';
const ROLE = { id: 'r-harvest', guildId: GUILD, name: 'Модератор', color: '#5ac57f', position: 1, permissions: 0 };
const OVERVIEW = { name: 'Сбор', icon: null, systemChannelId: null, afkChannelId: 'v1', afkTimeoutSecs: 300, memberListLabel: null, verification: 'open', boostGoal: 0, boostBarShown: true, defaultNotificationLevel: 'all' };
const ANSWERS: [RegExp, unknown][] = [
  [/\/settings\/overview$/, { guildId: GUILD, overview: OVERVIEW, expected: OVERVIEW }],
  [/\/automod$/, { words: [], allow: [], mentionLimit: null, timeoutSecs: null, limits: { words: 1000, allow: 100, length: 60, mentions: 50 }, expected: null, ignored: { words: [], allow: [] } }],
  [/\/audit/, { entries: [], next: null }],
  [
    /\/join-settings$/,
    {
      settings: { mode: 'apply', discoverable: false, widget: true, rules: ['Без спама'], questions: [], onboarding: [] },
      revision: 1,
      vanity: null,
      vanityAllowed: false,
      discoveryBlockers: [],
      pendingRequests: 0,
    },
  ],
  [/\/invites$/, { invites: [] }],
  [/\/roles$/, { roles: [ROLE] }],
  [/\/roles\/r-harvest$/, { role: ROLE, expected: { name: ROLE.name, color: ROLE.color, permissions: 0, hoist: false, mentionable: false, style: 'одноцветный', colorSecondary: null } }],
  [/\/roles\/r-harvest\/preview$/, { channels: [{ id: 't1', name: 'общий', type: 'text', private: false, видит: true, пишет: true, входит: null }] }],
];

const realFetch = window.fetch.bind(window);
window.fetch = async (input, init) => {
  const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
  const found = ANSWERS.find(([pattern]) => pattern.test(new URL(url, location.href).pathname));
  return found ? new Response(JSON.stringify(found[1]), { status: 200, headers: { 'content-type': 'application/json' } }) : realFetch(input, init);
};

const settle = () => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));

/** The page once nothing on it is loading; a page whose screen is not written stays empty. */
async function pageReady(): Promise<HTMLElement> {
  for (let tries = 0; tries < 400; tries += 1) {
    const page = document.querySelector<HTMLElement>('.settings-page');
    const body = page?.querySelector('.settings-page-body');
    const loading = !!page?.querySelector('.spinner-loader, [aria-busy="true"], .gs-skeleton');
    if (page && body && !loading && (body.textContent !== '' || tries > 40)) return page;
    await new Promise((done) => setTimeout(done, 25));
  }
  throw new Error('страница настроек сервера не показалась');
}

/** Clicks `element` and waits for the page to settle again. */
async function press(element: HTMLElement | null | undefined): Promise<HTMLElement> {
  element?.click();
  await settle();
  return pageReady();
}

/** The states of a page to harvest: the invites page also with its create panel open; the roles page also with its first role open, on each of its tabs. */
async function statesOf(id: string, page: HTMLElement): Promise<HTMLElement[]> {
  if (id === 'invites') {
    const opener = () => page.querySelector<HTMLButtonElement>('.inv-toolbar button');
    for (let tries = 0; tries < 400 && opener()?.disabled !== false; tries += 1) await new Promise((done) => setTimeout(done, 25));
    return [page.cloneNode(true) as HTMLElement, await press(opener())];
  }
  if (id !== 'roles') return [page];
  const states = [page.cloneNode(true) as HTMLElement];
  let open = await press(page.querySelector<HTMLElement>('.roles-list .roles-name'));
  for (let tries = 0; tries < 400 && open.querySelector('.roles-panel [inert], .roles-panel [role="status"]'); tries += 1) {
    await new Promise((done) => setTimeout(done, 25));
  }
  for (const tab of [...open.querySelectorAll<HTMLElement>('.roles-tabs [role="tab"]')]) {
    open = await press(tab);
    for (let tries = 0; tries < 400 && open.querySelector('.roles-panel [role="status"]'); tries += 1) await new Promise((done) => setTimeout(done, 25));
    states.push(open.cloneNode(true) as HTMLElement);
  }
  return states;
}

async function harvest(): Promise<DeviceHarvest> {
  useSession.setState({ user: USER, status: 'in' } as never);
  // Pages that drop answers of an ended session need one that lives.
  sessionCore.lifetime = Object.freeze({ epoch: sessionCore.epoch, actor: USER.steamId64 });
  useApp.setState({
    guild: {
      id: GUILD,
      name: 'Сбор',
      icon: null,
      ownerId: USER.steamId64,
      categories: [],
      channels: [
        { id: 't1', guildId: GUILD, name: 'общий', type: 'text', position: 0 },
        { id: 'v1', guildId: GUILD, name: 'голос', type: 'voice', position: 1 },
      ],
      members: [],
      roles: [ROLE],
      level: 'без буста',
      me: { permissions: 0, topRole: 0, owner: true, roleIds: [] },
    } as never,
  });
  // The window does not prefetch the access page; its screen must be there before it is harvested.
  await loadChunk('доступ-сервера');
  const host = document.getElementById('harvest')!;
  const root = createRoot(host);
  const records: DeviceHarvest['записи'] = [];
  const seen = new Set<string>();
  let snapshots = 0;
  let исключено = 0;
  for (const item of GUILD_GROUPS.flatMap((group) => group.items)) {
    flushSync(() => root.render(<GuildSettingsModal key={item.id} guildId={GUILD} section={item.id} onClose={() => undefined} />));
    // Only some pages are honoured as a first page; the rest are reached through the rail.
    const tab = [...document.querySelectorAll<HTMLElement>('.settings-rail-tabs [data-roving]')].find((row) => row.dataset.roving === item.id);
    tab?.click();
    const page = await pageReady();
    await settle();
    // A sub-page has no tab to reach it by; its screen harvests once it exists.
    if (document.querySelector<HTMLElement>('.settings-rail-tabs [aria-selected="true"]')?.dataset.roving !== item.id) continue;
    for (const snapshot of await statesOf(item.id, page)) {
      snapshots += 1;
      for (const record of harvestPage(snapshot, item.id).map((entry) => entry.запись)) {
        const key = JSON.stringify(record);
        if (seen.has(key)) continue;
        seen.add(key);
        records.push(record);
      }
      исключено += snapshot.querySelectorAll('[data-поиск-нет] *, [data-поиск-нет]').length;
    }
    flushSync(() => root.render(<></>));
  }
  root.unmount();
  return { device: 'браузер', записи: records, snapshots, исключено };
}

declare global {
  interface Window {
    harvestGuildSettings(): Promise<DeviceHarvest>;
    mergeGuildSettingsHarvests(harvests: DeviceHarvest[]): ReturnType<typeof mergeHarvests>;
  }
}

window.harvestGuildSettings = harvest;
window.mergeGuildSettingsHarvests = (harvests) => mergeHarvests(harvests, GUILD_GROUPS.flatMap((group) => group.items.map((item) => item.id)));
document.documentElement.dataset.harvestReady = '';
