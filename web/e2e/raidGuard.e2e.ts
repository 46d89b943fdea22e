// The raid guard in a server's header against the stand-in: raised by the detector, lifted by the
// owner with the detector's quiet time, and a guard that ended meanwhile counted as lifted.
import { beforeEach, describe, it } from 'vitest';
import { control, seededSignedIn, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const NORTH = '910000000000000001';
const GENERAL = '912000000000000001';

const alert = () => h.page.locator('.raid-alert');
const raise = () => control(h.service, 'guild-raid', { guildId: NORTH, until: Date.now() + 3_600_000, reason: 'fresh' });

beforeEach(async () => {
  await seededSignedIn(h);
  await h.page.goto(`${h.service.origin}/channels/${NORTH}/${GENERAL}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
});

describe('the raid guard', () => {
  it('is lifted by the owner, and a guard that already ended counts as lifted', async () => {
    await raise();
    await alert().getByText('Много новых аккаунтов подряд: аккаунты моложе суток пока не входят и не пишут.').waitFor();
    await themeShots(h.page, 'raid-alert');
    await alert().getByRole('button', { name: 'Снять защиту' }).click();
    await h.page.getByText(/^Защита снята\. Датчик не поднимет её снова до \d\d:\d\d\.$/).waitFor();
    await alert().waitFor({ state: 'detached' });

    await raise();
    await alert().waitFor();
    // The guard ended at the service, and the frame telling of it never came.
    (h.service.state.guilds.get(NORTH) as unknown as { raid: unknown }).raid = null;
    await alert().getByRole('button', { name: 'Снять защиту' }).click();
    await h.page.getByText('Защита от набега уже снята.').waitFor();
    await alert().waitFor({ state: 'detached' });
  });
});
