import { beforeEach, describe, expect, it } from 'vitest';
import { acceptOverlayState, useOverlayState } from './overlayState';

// As the host writes it: compact, keys in its order, a member's avatar left out when none.
const stateText = (revision: number | string) =>
  `{"revision":${revision},"settings":{"onlySpeaking":true,"opacity":0.78,"voiceCorner":"bc","toastCorner":"bc","theme":"amber"},` +
  `"voice":{"channel":"Гостиная","link":"ok","members":[{"userId":"1","name":"Аня","speaking":true,"muted":false,"deafened":false,"self":false}],"hidden":0,"selfState":null},` +
  `"deck":{"cards":[],"count":0}}`;
const state = (revision: number | string) => JSON.parse(stateText(revision)) as Record<string, unknown>;

beforeEach(() => useOverlayState.setState({ state: null }));

describe('the overlay state listener', () => {
  it('takes only strictly larger safe-integer revisions', () => {
    const steps: [unknown, boolean, number][] = [
      [state(3), true, 3],
      [state(3), false, 3],
      [state(2), false, 3],
      [state(4), true, 4],
      [state(4.5), false, 4],
      [state('9007199254740993'), false, 4],
      [{ ...state(5), revision: '5' }, false, 4],
      [state(9007199254740991), true, 9007199254740991],
    ];
    for (const [detail, taken, held] of steps) {
      expect(acceptOverlayState(detail)).toBe(taken);
      expect(useOverlayState.getState().state?.revision).toBe(held);
    }
  });

  it('takes the first state whatever its revision, and keeps it over states without deck or settings', () => {
    expect(acceptOverlayState(state(0))).toBe(true);
    for (const broken of [{ ...state(1), deck: undefined }, { ...state(2), settings: undefined }, { ...state(3), voice: { channel: 'x' } }, null, 'text', []]) {
      expect(acceptOverlayState(broken)).toBe(false);
    }
    expect(useOverlayState.getState().state?.revision).toBe(0);
  });
});
