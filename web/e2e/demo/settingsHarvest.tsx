// A build-time page: the user settings window rendered on every section this device lists, each
// page harvested by the search's own rules. The index tool drives it per device; never shipped.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../src/app/app.css';
import '../../src/app/frame.css';
import SettingsModal from '../../src/features/settings/SettingsModal';
import { harvestPage } from '../../src/features/settings/search/harvest';
import { mergeHarvests, type DeviceHarvest } from '../../src/features/settings/search/harvestMerge';
import type { Device } from '../../src/features/settings/search/records';
import { USER_GROUPS } from '../../src/features/settings/userSections';
import { installFakeShell } from '../../src/services/bridge/fakeShellForTests';
import { useSession } from '../../src/services/session/useSession';
import type { SessionUser } from '../../src/services/session/meRecord';

/** The account every page is harvested for: signed in by e-mail, with the bot platform. */
const USER: SessionUser = { steamId64: 'local:harvest', name: 'Сбор', avatar: null, status: 'online', provider: 'local', bots: true, settings: {} };
// The developer portal has its own search; the window's index leaves it out.
const NOT_INDEXED = new Set(['developers']);

const settle = () => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));

async function pageReady(): Promise<HTMLElement> {
  for (let tries = 0; tries < 400; tries += 1) {
    const page = document.querySelector<HTMLElement>('.settings-page');
    if (page && !page.querySelector('.spinner-loader') && page.querySelector('.settings-page-body')?.childElementCount) return page;
    await new Promise((done) => setTimeout(done, 25));
  }
  throw new Error('страница настроек не показалась');
}

async function harvest(device: Device): Promise<DeviceHarvest> {
  useSession.setState({ user: USER });
  const host = document.getElementById('harvest')!;
  const root = createRoot(host);
  const records: DeviceHarvest['записи'] = [];
  let snapshots = 0;
  let исключено = 0;
  let nonce = 0;
  const listed = () => new Set([...document.querySelectorAll<HTMLElement>('.settings-rail-tabs [data-roving], .settings-rail-tabs [role="tab"]')].map((tab) => tab.textContent ?? ''));
  for (const item of USER_GROUPS.flatMap((group) => group.items)) {
    if (NOT_INDEXED.has(item.id)) continue;
    nonce += 1;
    flushSync(() => root.render(<SettingsModal user={USER} section={item.id} nonce={nonce} onClose={() => undefined} />));
    const page = await pageReady();
    await settle();
    // A section this device does not list has no page here; a sub-page has no tab of its own.
    if (!item.parent && ![...listed()].some((label) => label.includes(item.label))) continue;
    snapshots += 1;
    const found = harvestPage(page, item.id).map((entry) => entry.запись);
    исключено += page.querySelectorAll('[data-поиск-нет] *, [data-поиск-нет]').length;
    records.push(...found);
  }
  root.unmount();
  return { device, записи: records, snapshots, исключено };
}

declare global {
  interface Window {
    harvestSettings(device: Device): Promise<DeviceHarvest>;
    mergeSettingsHarvests(harvests: DeviceHarvest[]): ReturnType<typeof mergeHarvests>;
  }
}

window.harvestSettings = (device) => {
  // The desktop program's page sees its shell; the tool gives that page a Windows user agent too.
  if (device === 'компьютер') installFakeShell({ label: 'main' });
  return harvest(device);
};
window.mergeSettingsHarvests = (harvests) => mergeHarvests(harvests, USER_GROUPS.flatMap((group) => group.items.map((item) => item.id)));
document.documentElement.dataset.harvestReady = '';
