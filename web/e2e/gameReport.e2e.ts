// The game the desktop shell detects reaches the service as the person's game, and switching
// detection off on the games page takes it back there (a scripted shell bridge from the page's start).
import { describe, expect, it } from 'vitest';
import { installFakeShell } from '../src/services/bridge/fakeShellForTests';
import { signedInAgain, useHarness } from './harness';

const h = useHarness();
const ALICE = '76561198000000001';

describe('game activity told to the service', () => {
  it('a detected game reaches the stand-in, and switching detection off clears it', async () => {
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.addInitScript(installFakeShell);
    await h.page.reload();
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.waitForFunction(() => (window.__fakeShell?.listening('game-detected') ?? 0) > 0);
    await h.page.evaluate(() => window.__fakeShell!.fire('game-detected', [{ exe: 'cs2.exe', name: 'Counter-Strike 2' }]));
    await expect.poll(() => h.service.state.playing.get(ALICE)).toEqual([{ exe: 'cs2.exe', name: 'Counter-Strike 2', appId: '730' }]);
    await h.page.evaluate(() => (window as unknown as { __quoval: { store: { openSettings(section: string): void } } }).__quoval.store.openSettings('games'));
    await h.page.getByRole('switch', { name: 'Показывать, во что я играю' }).click();
    await expect.poll(() => h.service.state.playing.get(ALICE)).toEqual([]);
    const config = await h.page.evaluate(() => window.__fakeShell!.emitted.filter((item) => item.event === 'games-set-config').at(-1)?.payload);
    expect(config).toEqual({ enabled: false, watch: [] });
  });
});
