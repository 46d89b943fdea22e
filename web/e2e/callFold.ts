// Folding the expanded call that a join opens over the window, as a hand does it: the pointer goes
// onto the button first. The call's head hides after a while without the pointer moving, and a click
// that finds it hidden never moves the pointer (a retry's fresh page under a pointer left in place).
import type { Page } from 'playwright-core';

export async function foldCall(page: Page, timeout = 20_000): Promise<void> {
  const overlay = page.locator('.dc-overlay');
  await overlay.waitFor({ timeout });
  const fold = overlay.getByRole('button', { name: 'Свернуть звонок' });
  const box = await fold.boundingBox();
  if (box) {
    await page.mouse.move(box.x + 1, box.y + 1);
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  }
  await fold.click();
  await overlay.waitFor({ state: 'detached' });
}
