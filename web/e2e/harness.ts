// One stand-in service and one fresh browser context per test file.
import { mkdtemp, readFile, rename, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { BrowserContext, Cookie, Page, Route } from 'playwright-core';
import { startStandService, type StandService } from '../../tools/stand-service/src/server.js';
import { sharedBrowser } from './browsers';
import { RUN_FOLDER_VARIABLE } from './runFolder';
import { STAND_TOKEN_VARIABLE } from './standToken';
import { WEB_OUT } from './webOut';
import { afterAll, beforeAll } from 'vitest';

export interface Harness {
  service: StandService;
  context: BrowserContext;
  page: Page;
  /** What the file's one sign-in left, once it has signed in: see `offClientSignedIn`. */
  signedIn?: SignedIn;
  close(): Promise<void>;
}

type StandSession = StandService['state']['sessions'] extends Map<string, infer S> ? S : never;

/** What a sign-in left: the stand-in's sessions, the browser's cookies, the tab's storage, the path it landed on. */
interface SignedIn {
  sessions: [string, StandSession][];
  cookies: Cookie[];
  storage: TabStorage;
  landing: string;
}

interface TabStorage {
  local: Record<string, string>;
  session: Record<string, string>;
}

/** The token of the stand-in's control routes, made once for the whole run by the global setup. */
function controlToken(): string {
  const token = process.env[STAND_TOKEN_VARIABLE];
  if (!token) throw new Error(`${STAND_TOKEN_VARIABLE} is not set: run the browser tests through their own configuration`);
  return token;
}

/** A fresh context of the worker's browser for these switches, as a journey's pages get it. */
export async function journeyContext(extraArgs: string[] = [], { scrollbars = false } = {}): Promise<BrowserContext> {
  // A context shares nothing with the browser's earlier ones: cookies, storage, caches, permissions.
  const context = await (await sharedBrowser(extraArgs, { scrollbars })).newContext();
  // Save-data on, the connection otherwise as it is, so the pages preload no chunks in idle time: every
  // load of a signed-in page fetched and compiled some twenty of them, about a fifth of a journey's
  // processor time. The pages still fetch each chunk when a road first needs it; the frame's journeys
  // prove preloading on a page of their own.
  await context.addInitScript(() => Object.defineProperty((window as unknown as { NetworkInformation: { prototype: object } }).NetworkInformation.prototype, 'saveData', { get: () => true, configurable: true }));
  return context;
}

/**
 * `extraArgs`: more Chromium switches, such as the fake microphone; `vorla`: the sibling music
 * service's stand-in too; `pagePolicy`: pages served under the shell's page policy; `scrollbars`:
 * the engine's scrollbars shown and taking their room, as on a desktop.
 */
export async function startHarness(extraArgs: string[] = [], { vorla = false, pagePolicy = false, scrollbars = false } = {}): Promise<Harness> {
  const folder = await mkdtemp(join(tmpdir(), 'quorin-e2e-'));
  // The stand-in keeps its accounts and sessions in a folder of the file's own, gone with it.
  const service = await startStandService({ webRoot: WEB_OUT, dataDir: join(folder, 'stand'), controlToken: controlToken(), checkAnswers: true, vorla, pagePolicy });
  const context = await journeyContext(extraArgs, { scrollbars });
  const page = await context.newPage();
  return {
    service,
    context,
    page,
    async close() {
      await context.close();
      try {
        await service.close();
      } finally {
        await rm(folder, { recursive: true, force: true });
      }
    },
  };
}

/** One browser and stand-in for the file's tests, started before them and closed after them. */
export function useHarness(extraArgs: string[] = [], options: { vorla?: boolean; pagePolicy?: boolean; scrollbars?: boolean } = {}): Harness {
  const h = {} as Harness;
  beforeAll(async () => {
    Object.assign(h, await startHarness(extraArgs, options));
  });
  afterAll(async () => {
    await h.close?.();
  });
  return h;
}

const controlHeaders = () => ({ 'content-type': 'application/json', 'x-stand-token': controlToken() });

export async function control(service: StandService, path: string, body: unknown): Promise<void> {
  const response = await fetch(`${service.origin}/__stand/${path}`, { method: 'POST', headers: controlHeaders(), body: JSON.stringify(body) });
  if (!response.ok) throw new Error(`stand control ${path}: ${response.status}`);
}

/** What the stand-in recorded, read from one of its control routes. */
export async function standRecord<T>(service: StandService, path: string): Promise<T> {
  const response = await fetch(`${service.origin}/__stand/${path}`, { headers: controlHeaders() });
  if (!response.ok) throw new Error(`stand record ${path}: ${response.status}`);
  return (await response.json()) as T;
}

export async function signInByMail(page: Page, identifier: string, password: string): Promise<void> {
  await page.getByRole('button', { name: 'Войти по почте' }).click();
  await page.getByLabel('Логин или почта').fill(identifier);
  await page.getByLabel('Пароль', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Войти', exact: true }).click();
}

/** A clean start on the sign-in page: stand-in state, cookies and storage all reset. */
export async function freshLoginPage(h: Harness): Promise<void> {
  h.service.state.reset();
  await h.context.clearCookies();
  await h.page.goto(`${h.service.origin}/login`);
  await h.page.evaluate(() => localStorage.clear());
  await h.page.reload();
}

/** A clean start, signed in as the stand-in's first user. */
export async function freshSignedIn(h: Harness): Promise<void> {
  await freshLoginPage(h);
  await signInByMail(h.page, 'alice', 'пароль-алисы');
}

const gatewayUp = (page: Page) => page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();

/** A page of the stand-in's origin that runs none of the client: where the storage is put back. */
const OFF_CLIENT = '/__off-client';
const offClientPage = (route: Route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title></title>' });

/** The first sign-in of the run, kept for every later file: a stand-in seeds the same accounts, and a cookie names no port. */
function runSignIn(): string {
  const folder = process.env[RUN_FOLDER_VARIABLE];
  if (!folder) throw new Error(`${RUN_FOLDER_VARIABLE} is not set: run the browser tests through their own configuration`);
  return join(folder, 'signed-in.json');
}

async function keptSignIn(): Promise<SignedIn | undefined> {
  try {
    return JSON.parse(await readFile(runSignIn(), 'utf8')) as SignedIn;
  } catch {
    return undefined;
  }
}

async function signInOnScreen(h: Harness): Promise<SignedIn> {
  await freshSignedIn(h);
  await gatewayUp(h.page);
  const landing = new URL(h.page.url());
  const signedIn: SignedIn = {
    sessions: [...h.service.state.sessions].map(([hash, session]) => [hash, { ...session }]),
    cookies: await h.context.cookies(),
    storage: await h.page.evaluate((): TabStorage => ({ local: { ...localStorage }, session: { ...sessionStorage } })),
    landing: `${landing.pathname}${landing.search}${landing.hash}`,
  };
  // Files in other workers may write at the same time: each whole, by a rename.
  const written = `${runSignIn()}.${process.pid}.${Math.random().toString(36).slice(2)}`;
  await writeFile(written, JSON.stringify(signedIn));
  await rename(written, runSignIn());
  return signedIn;
}

/**
 * As right after a fresh sign-in as the stand-in's first user, but with the client not loaded: the
 * stand-in reset but for the session, the cookies and the tab's storage as the sign-in left them.
 * The run signs in on the screen once, in its first file; the caller seeds the stand-in and loads its route next.
 */
export async function offClientSignedIn(h: Harness): Promise<void> {
  h.signedIn ??= (await keptSignIn()) ?? (await signInOnScreen(h));
  const { sessions, cookies, storage } = h.signedIn;
  const offClient = `${h.service.origin}${OFF_CLIENT}`;
  await h.page.route(offClient, offClientPage);
  try {
    await h.page.goto(offClient);
  } finally {
    await h.page.unroute(offClient, offClientPage);
  }
  h.service.state.reset();
  for (const [hash, session] of sessions) h.service.state.sessions.set(hash, { ...session });
  await h.context.clearCookies();
  await h.context.addCookies(cookies);
  await h.page.evaluate((kept: TabStorage) => {
    for (const [area, entries] of [[localStorage, kept.local], [sessionStorage, kept.session]] as const) {
      area.clear();
      for (const [key, value] of Object.entries(entries)) area.setItem(key, value);
    }
  }, storage);
}

/** As `freshSignedIn` with the gateway up, signing in on the screen only once for the run. */
export async function signedInAgain(h: Harness): Promise<void> {
  await offClientSignedIn(h);
  await h.page.goto(`${h.service.origin}${h.signedIn!.landing}`);
  await gatewayUp(h.page);
}

/** Signed in on a wide window with the frame up and the stand-in seeded: where the chat tests start. */
export async function seededSignedIn(h: Harness): Promise<void> {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await control(h.service, 'seed', {});
}

/** Resolves once the message feed's scroll offset and height have not moved for a run of frames. */
export const feedSettled = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<void>((resolve) => {
        const scroller = document.querySelector('.chat-scroll')!;
        let last = { top: -1, height: -1 };
        let quiet = 0;
        const step = () => {
          const now = { top: scroller.scrollTop, height: scroller.scrollHeight };
          quiet = now.top === last.top && now.height === last.height ? quiet + 1 : 0;
          last = now;
          if (quiet >= 10) resolve();
          else requestAnimationFrame(step);
        };
        requestAnimationFrame(step);
      }),
  );
