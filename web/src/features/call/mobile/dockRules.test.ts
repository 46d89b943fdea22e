import { describe, expect, it } from 'vitest';
import { cameraAvatarSize, dockCameras, dockRow } from './dockRules';

describe('the mobile dock rules', () => {
  it.each([
    [4, false, { limit: 5, more: false }],
    [5, false, { limit: 5, more: false }],
    [6, false, { limit: 6, more: false }],
    [7, false, { limit: 5, more: true }],
    [4, true, { limit: 5, more: true }],
    [6, true, { limit: 5, more: true }],
  ])('%i controls, call-again %s', (present, callAgain, row) => {
    expect(dockRow(present, callAgain)).toEqual(row);
  });

  it('receives four of five cameras, and a focused fifth alone', () => {
    expect(dockCameras(['a', 'b', 'c', 'd', 'e'], null)).toEqual(['a', 'b', 'c', 'd']);
    expect(dockCameras(['a', 'b', 'c', 'd', 'e'], 'e')).toEqual(['e']);
  });

  it('camera avatars stay between 24 and 64 px', () => {
    expect(cameraAvatarSize(40)).toBe(24);
    expect(cameraAvatarSize(160)).toBe(45);
    expect(cameraAvatarSize(600)).toBe(64);
  });
});
