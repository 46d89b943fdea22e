// Alice signed in on a wide window, the stand-in seeded, holding a role with the given bits on the
// seeded cinema server, where Boris is the owner.
import { control, freshSignedIn, type Harness } from './harness';

export const ALICE = '76561198000000001';
export const BORIS = '76561198000000002';
export const CINEMA = '910000000000000002';
export const CINEMA_TALK = '912000000000000011';

export async function cinemaManager(h: Harness, permissions: number): Promise<void> {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await freshSignedIn(h);
  await h.page.locator('main[data-app="quorin"]').waitFor();
  await control(h.service, 'seed', {});
  await control(h.service, 'guild-rights', {
    guildId: CINEMA,
    roles: [{ id: 'r-manager', guildId: CINEMA, name: 'Привратник', color: '#6f9bf0', position: 1, permissions }],
    memberRoles: { [ALICE]: ['r-manager'] },
  });
}

/** Opens the server's settings window on its channel. */
export async function openCinemaSettings(h: Harness): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${CINEMA}/${CINEMA_TALK}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await h.page.getByRole('button', { name: /^Настройки сервера/ }).first().click();
  await h.page.getByRole('dialog', { name: 'Настройки сервера' }).waitFor();
}
