// Screens as the program draws them: the shell serves the page from its own address, so the
// service lives at another origin than the document.
import { afterAll, beforeAll } from 'vitest';

declare const jsdom: { reconfigure(options: { url: string }): void };

/** The calling file's tests run on the program's page origin; the document gets its own back after. */
export function onProgramOrigin(): void {
  beforeAll(() => jsdom.reconfigure({ url: 'http://quorin.localhost/' }));
  afterAll(() => jsdom.reconfigure({ url: 'http://localhost:3000/' }));
}
