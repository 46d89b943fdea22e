// Chromium for the test pages on the browser SDK: each page carries the SDK, the tone publisher and the painted canvas.
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const SDK = fileURLToPath(new URL('../node_modules/livekit-client/dist/livekit-client.umd.js', import.meta.url));
const TONE = fileURLToPath(new URL('./pageTone.js', import.meta.url));
const CANVAS = fileURLToPath(new URL('./pageCanvas.js', import.meta.url));
const ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run',
  '--autoplay-policy=no-user-gesture-required',
  // The room cannot resolve the browser's mDNS names for its host candidates.
  '--disable-features=WebRtcHideLocalIpsWithMdns',
];

export const launchSdkBrowser = () => chromium.launch({ executablePath: '/usr/bin/chromium', args: ARGS });

export async function sdkPage(browser, title) {
  const page = await browser.newPage();
  await page.setContent(`<!doctype html><title>${title}</title>`);
  await page.addScriptTag({ path: SDK });
  await page.addScriptTag({ path: TONE });
  await page.addScriptTag({ path: CANVAS });
  return page;
}
