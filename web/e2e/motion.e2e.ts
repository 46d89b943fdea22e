import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { freshLoginPage, freshSignedIn, useHarness } from './harness';

const h = useHarness();

/** Names of the page's animations in the given play state. */
function animations(page: Page, state: AnimationPlayState): Promise<string[]> {
  return page.evaluate(
    (wanted) => document.getAnimations().filter((a) => a.playState === wanted).map((a) => (a as CSSAnimation).animationName),
    state,
  );
}

/** Makes the page believe it was hidden (or shown again), as a minimized window is. */
function setHidden(page: Page, hidden: boolean): Promise<void> {
  return page.evaluate((value) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

/** Makes the page believe its window lost (or regained) the focus. */
function setUnfocused(page: Page, unfocused: boolean): Promise<void> {
  return page.evaluate((value) => {
    document.hasFocus = () => !value;
    window.dispatchEvent(new Event(value ? 'blur' : 'focus'));
  }, unfocused);
}

/** A new signed-out page on the sign-in address whose module matching `held` waits until released. */
async function loginPageHolding(held: string): Promise<{ page: Page; release: () => void }> {
  h.service.state.reset();
  await h.context.clearCookies();
  const page = await h.context.newPage();
  await page.bringToFront();
  let release = () => undefined as void;
  const waiting = new Promise<void>((resolve) => (release = resolve));
  await page.route(held, async (route) => {
    await waiting;
    await route.continue();
  });
  await page.goto(`${h.service.origin}/login`);
  return { page, release };
}

describe('motion at rest', () => {
  it.each([
    { screen: 'the sign-in screen', open: () => freshLoginPage(h), shown: '.login-panel .brand-mark' },
    { screen: 'the signed-in frame', open: () => freshSignedIn(h), shown: '.app-shell-bar' },
  ])('on $screen every animation has ended a moment after it shows', async ({ open, shown }) => {
    await open();
    await h.page.locator(shown).waitFor();
    await expect.poll(() => h.page.locator('#boot').count()).toBe(0);
    await expect.poll(() => animations(h.page, 'running'), { timeout: 3000 }).toEqual([]);
  });

  it('the splash wave pauses while the page is hidden or unfocused, and runs again when it is back', async () => {
    // While the sign-in screen's code is held back, the application's splash stands in.
    const { page, release } = await loginPageHolding('**/assets/Login-*.js');
    await page.locator('.app-splash .brand-mark[data-waving]').waitFor();
    await expect.poll(() => page.locator('#boot').count()).toBe(0);
    const waving = ['brand-pulse', 'brand-pulse', 'brand-pulse', 'brand-pulse', 'brand-pulse'];
    expect(await animations(page, 'running')).toEqual(waving);

    await setHidden(page, true);
    expect(await page.evaluate(() => document.documentElement.getAttribute('data-фон'))).toBe('1');
    expect(await animations(page, 'paused')).toEqual(waving);
    await setHidden(page, false);
    expect(await animations(page, 'running')).toEqual(waving);

    await setUnfocused(page, true);
    await expect.poll(() => animations(page, 'paused'), { timeout: 3000 }).toEqual(waving);
    await setUnfocused(page, false);
    expect(await animations(page, 'running')).toEqual(waving);

    release();
    await page.close();
  });

  it('the boot splash keeps its wave still under the background flag', async () => {
    // While the application module is held back, the document's own splash stays.
    const { page, release } = await loginPageHolding('**/assets/appMain-*.js');
    await page.locator('#boot .boot-wave').waitFor();
    expect((await animations(page, 'running')).filter((name) => name === 'boot-pulse')).toHaveLength(5);
    await page.evaluate(() => document.documentElement.setAttribute('data-фон', '1'));
    expect((await animations(page, 'paused')).filter((name) => name === 'boot-pulse')).toHaveLength(5);
    release();
    await page.close();
  });
});
