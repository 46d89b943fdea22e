import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { latestSearch } from './latestSearch';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

describe('the console search', () => {
  it('sends one search 200 ms after the last key, and drops an older answer that comes late', async () => {
    const answers: ((rows: string[]) => void)[] = [];
    const asked: string[] = [];
    const run = vi.fn((text: string) => {
      asked.push(text);
      return new Promise<string[]>((done) => answers.push(done));
    });
    const shown: [string, string[]][] = [];
    const search = latestSearch(200, run, (text, rows) => shown.push([text, rows]));
    search.type('7656');
    await vi.advanceTimersByTimeAsync(199);
    search.type('76561');
    await vi.advanceTimersByTimeAsync(199);
    expect(asked).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(asked).toEqual(['76561']);
    // A refresh of the same text races the first answer: only the newer one is shown.
    search.now();
    answers[1](['новый']);
    answers[0](['старый']);
    await vi.advanceTimersByTimeAsync(0);
    expect(shown).toEqual([['76561', ['новый']]]);
  });

  it('shows nothing once stopped', async () => {
    const shown: string[] = [];
    const search = latestSearch(200, async (text) => text, (text) => shown.push(text));
    search.type('a');
    search.now();
    search.stop();
    await vi.advanceTimersByTimeAsync(500);
    expect(shown).toEqual([]);
  });
});
