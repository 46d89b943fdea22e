import { describe, expect, it } from 'vitest';
import { SOUND_FILES } from '../../../../tools/sfx/makeSounds.mjs';
import { CALL_GROUP, FIRST_GROUP, SOUND_NAMES } from './catalogue';

describe('the sound catalogue', () => {
  it('names exactly the sounds the build synthesises', () => {
    expect({ onlyInPage: SOUND_NAMES.filter((name) => !SOUND_FILES.includes(name)), onlyInBuild: SOUND_FILES.filter((name) => !(SOUND_NAMES as readonly string[]).includes(name)) }).toEqual({ onlyInPage: [], onlyInBuild: [] });
  });

  it('fetches every sound in exactly one load group', () => {
    expect([...FIRST_GROUP, ...CALL_GROUP].sort()).toEqual([...SOUND_NAMES].sort());
  });
});
