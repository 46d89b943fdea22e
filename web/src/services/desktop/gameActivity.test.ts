// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../bridge/fakeShellForTests';
import { addCustomGame, customGameName, gameWatchList, normaliseExeInput, parseDetected, renameGame, removeCustomGame, setGameActivity, toggleHidden, useGameActivity } from './gameActivity';
import { takeDetection } from './gameDetection';

let shell: FakeShell;
const configs = () => shell.emitted.filter((item) => item.event === 'games-set-config').map((item) => item.payload as { enabled: boolean; watch: { exe: string; name: string }[] });
const lastConfig = () => configs().at(-1)!;

beforeEach(() => {
  shell = installFakeShell();
  setGameActivity({ enabled: true, hidden: [], custom: [], seen: [] });
});
afterEach(() => {
  shell.remove();
  localStorage.clear();
});

describe('the watch list', () => {
  it('hiding cs2.exe takes it out of the config sent to the shell and its detection is ignored', () => {
    toggleHidden('CS2.exe');
    expect(lastConfig().watch.some((game) => game.exe === 'cs2.exe')).toBe(false);
    expect(parseDetected([{ exe: 'cs2.exe', name: 'Counter-Strike 2' }, 'Counter-Strike 2'], useGameActivity.getState())).toEqual([]);
    toggleHidden('cs2.exe');
    expect(lastConfig().watch.some((game) => game.exe === 'cs2.exe')).toBe(true);
  });

  it('a custom cs2.exe named "CS" is reported as "CS", once', () => {
    addCustomGame('cs2.exe', 'CS');
    const entries = gameWatchList(useGameActivity.getState()).filter((game) => game.exe === 'cs2.exe');
    expect(entries).toEqual([{ exe: 'cs2.exe', name: 'CS' }]);
  });

  it('sends the config only when it changed', () => {
    const before = configs().length;
    setGameActivity({ ...useGameActivity.getState() });
    expect(configs().length).toBe(before);
  });

  it('switched off, the watcher gets an empty list and detections report nothing', () => {
    setGameActivity({ ...useGameActivity.getState(), enabled: false });
    expect(lastConfig()).toEqual({ enabled: false, watch: [] });
    expect(takeDetection([{ exe: 'dota2.exe', name: 'Dota 2' }])).toEqual([]);
    expect(useGameActivity.getState().seen).toEqual([]);
  });
});

describe('seen and custom games', () => {
  it('the 51st distinct game pushes the oldest out of seen', () => {
    for (let i = 0; i < 51; i += 1) takeDetection({ exe: `g${i}.exe`, name: `G${i}` }, async () => false);
    const seen = useGameActivity.getState().seen;
    expect(seen).toHaveLength(50);
    expect(seen[0].exe).toBe('g50.exe');
    expect(seen.some((game) => game.exe === 'g0.exe')).toBe(false);
  });

  it('renaming makes a game custom and renames it in seen; removing forgets it everywhere', () => {
    takeDetection({ exe: 'x.exe', name: 'X' }, async () => false);
    toggleHidden('x.exe');
    renameGame('x.exe', '  Икс  ');
    renameGame('x.exe', '   ');
    expect(useGameActivity.getState().custom).toEqual([{ exe: 'x.exe', name: 'Икс', custom: true }]);
    expect(useGameActivity.getState().seen[0].name).toBe('Икс');
    removeCustomGame('x.exe');
    expect(useGameActivity.getState()).toMatchObject({ custom: [], seen: [], hidden: [] });
  });

  it.each([
    ['Apex Legends – Season 20', 'r5apex.exe', 'Apex Legends'],
    ['', 'my_cool--game.exe', 'My cool game'],
    [undefined, 'game.exe', 'Game'],
  ])('names a picked window %j of %s as %s', (title, exe, name) => {
    expect(customGameName(exe, title)).toBe(name);
  });

  it('markup in a detected name stays text and malformed payloads give nothing', () => {
    expect(takeDetection({ exe: 'evil.exe', name: '<img src=x onerror=alert(1)>' }, async () => false)).toEqual([{ exe: 'evil.exe', name: '<img src=x onerror=alert(1)>' }]);
    for (const payload of [null, 42, { exe: 7 }, [{}], { exe: 'a.exe', name: '' }]) expect(parseDetected(payload, useGameActivity.getState())).toEqual([]);
  });
});

describe('typed executable names', () => {
  it.each([
    ['C:\\Games\\Studio\\game', 'game.exe'],
    ['"D:/Steam/NBA2K26.EXE"', 'nba2k26.exe'],
    ['  valheim  ', 'valheim.exe'],
    ['Game.lnk', null],
    ['setup.msi', null],
    [`${'a'.repeat(61)}.exe`, null],
    [`${'a'.repeat(60)}.exe`, `${'a'.repeat(60)}.exe`],
    ['.exe', null],
    ['ga|me.exe', null],
    ['ga\u0001me', null],
    ['', null],
  ])('%j becomes %j', (typed, expected) => {
    expect(normaliseExeInput(typed)).toBe(expected);
  });
});
