import { describe, expect, it, vi } from 'vitest';
import { createRoleToggles } from './roleToggles';

function gate() {
  const waits: ((ok: boolean) => void)[] = [];
  const send = vi.fn(() => new Promise<boolean>((done) => waits.push(done)));
  return { send, answer: async (ok: boolean) => (waits.shift()!(ok), await new Promise((done) => setTimeout(done, 0))) };
}

describe('role chips in the members table', () => {
  it('send at most two requests for on, off, on and end held', async () => {
    const { send, answer } = gate();
    const shown: boolean[] = [];
    const toggles = createRoleToggles({ send, show: (_, __, on) => shown.push(on), confirmed: () => {}, isCurrent: () => true });
    toggles.toggle('m', 'r', false);
    toggles.toggle('m', 'r', false);
    toggles.toggle('m', 'r', false);
    expect(shown).toEqual([true, false, true]);
    await answer(true);
    expect(send).toHaveBeenCalledTimes(1);
    expect(shown.at(-1)).toBe(true);
  });

  it('sends again when the wish moved during a request, and returns to the confirmed state on failure', async () => {
    const { send, answer } = gate();
    const shown: boolean[] = [];
    const toggles = createRoleToggles({ send, show: (_, __, on) => shown.push(on), confirmed: () => {}, isCurrent: () => true });
    toggles.toggle('m', 'r', false);
    toggles.toggle('m', 'r', false);
    await answer(true);
    expect(send).toHaveBeenLastCalledWith('m', 'r', false);
    await answer(false);
    expect(send).toHaveBeenCalledTimes(2);
    expect(shown.at(-1)).toBe(true);
  });

  it('stop quietly once the session changed', async () => {
    const { send, answer } = gate();
    let current = true;
    const show = vi.fn();
    const toggles = createRoleToggles({ send, show, confirmed: () => {}, isCurrent: () => current });
    toggles.toggle('m', 'r', true);
    current = false;
    await answer(false);
    expect(show).toHaveBeenCalledTimes(1);
  });
});
