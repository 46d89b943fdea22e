import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { useSession } from '../../../services/session/useSession';
import { CEILING_KEYS, ВЛАДЕЛЕЦ_ПОТОЛКА, УРОВНИ_ДОСТУПА, УРОВНИ_СЕРВЕРА, уровниДля, вКоде } from '../../../shared/ceilings';
import { useConsoleDrafts } from '../consoleDrafts';
import { createLimitsEditor, UNCONFIRMED_TEXT } from './limitsEditor';
import { changesOf, takesImpactPath } from './limitsRules';
import { readImpactPreview, type CeilingChange, type CeilingsConfig } from './limitsWire';

const ME = '76561198000000001';
const table = () => Object.fromEntries(CEILING_KEYS.map((key) => [key, Object.fromEntries(уровниДля(key).map((level) => [level, вКоде(key, level) as number]))]));
const CONFIG: CeilingsConfig = { canEdit: true, потолки: table(), вКоде: table(), владельцы: { ...ВЛАДЕЛЕЦ_ПОТОЛКА }, уровни: { человек: [...УРОВНИ_ДОСТУПА], сервер: [...УРОВНИ_СЕРВЕРА] }, неПравитсяПанелью: {}, упоры: {} };
const TEXT = 'символов в сообщении';
const HEX = 'a'.repeat(64);

const answer = (status: number, body: unknown = {}): RequestOutcome => ({ ok: status >= 200 && status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: status >= 400 ? (body as Record<string, unknown>) : null });
const tier = (change: CeilingChange, before: number) => ({ tier: change.уровень, before, after: change.значение, cohortN: 5, personalOverrideN: 1, effectiveN: 4 });
const previewOf = (changes: CeilingChange[], tiers = changes.map((change) => tier(change, CONFIG.потолки[change.ключ][change.уровень]))) => ({
  canApply: true,
  expectedConfigRevision: HEX,
  codeFingerprint: HEX,
  changes,
  previewToken: 'token-1',
  expiresAt: Date.now() + 10 * 60_000,
  unit: 'accounts',
  asOf: '2026-12-28T10:00:00.000Z',
  totalEffectiveN: tiers.reduce((sum, item) => sum + item.effectiveN, 0),
  tiers,
});

describe('the limits draft', () => {
  it.each([
    [{ [`${TEXT}|подписка`]: '8000' }, true],
    [{ [`${TEXT}|все`]: '5000', [`${TEXT}|подписка`]: '8000' }, true],
    [{ 'эмодзи на сервер|без буста': '60' }, false],
    [{ [`${TEXT}|подписка`]: '8000', 'друзей|все': '1500' }, false],
  ])('%j takes the impact path: %s', (draft, impact) => {
    const { changes, invalid } = changesOf(CONFIG, draft);
    expect([invalid, takesImpactPath(changes, CONFIG)]).toEqual([false, impact]);
  });

  it.each([
    [String(7000), false, 0],
    ['6999', true, 0],
    ['8001', true, 0],
    ['', true, 0],
    ['7500.5', true, 0],
    ['7500', false, 1],
  ])('a typed "%s" over 7000 is invalid: %s, with %i changes', (text, invalid, count) => {
    const result = changesOf(CONFIG, { [`${TEXT}|подписка`]: text });
    expect([result.invalid, result.changes.length]).toEqual([invalid, count]);
  });

  it('refuses a preview whose tiers come in another order, or whose counts do not add up', () => {
    const changes = [
      { ключ: TEXT, уровень: 'все', значение: 5000 },
      { ключ: TEXT, уровень: 'подписка', значение: 8000 },
    ];
    const good = previewOf(changes);
    expect(readImpactPreview(good, changes, CONFIG)).not.toBeNull();
    expect(readImpactPreview({ ...good, tiers: [...good.tiers].reverse() }, changes, CONFIG)).toBeNull();
    expect(readImpactPreview({ ...good, totalEffectiveN: 9 }, changes, CONFIG)).toBeNull();
    expect(readImpactPreview({ ...good, changes: [...changes].reverse() }, changes, CONFIG)).toBeNull();
  });
});

describe('the limits editor', () => {
  let clock = 0;
  beforeEach(() => {
    vi.useFakeTimers();
    clock = 0;
    useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', isAdmin: true } as never });
    useConsoleDrafts.setState({ owner: ME, drafts: {} });
  });
  afterEach(() => void vi.useRealTimers());

  function editorWith(answers: Record<string, RequestOutcome[]>) {
    const sent: string[] = [];
    const next = (url: string) => answers[url]?.shift() ?? answer(500);
    const editor = createLimitsEditor({
      read: async (url) => next(url),
      send: async (url) => (sent.push(url), next(url)),
      operator: () => ME,
      now: () => clock,
    });
    return { editor, sent };
  }
  const changes = [{ ключ: TEXT, уровень: 'подписка', значение: 8000 }];

  it('a preview 61 s old is expired: saving is refused even though the service would still take it', async () => {
    const { editor, sent } = editorWith({ '/api/admin/ceilings': [answer(200, CONFIG)], '/api/admin/ceilings/impact-preview': [answer(200, previewOf(changes))] });
    editor.load();
    await vi.advanceTimersByTimeAsync(0);
    editor.type(`${TEXT}|подписка`, '8000');
    editor.review();
    await vi.advanceTimersByTimeAsync(0);
    expect(editor.store.getState().preview?.totalEffectiveN).toBe(4);
    clock = 61_000;
    await vi.advanceTimersByTimeAsync(61_000);
    expect(editor.store.getState()).toMatchObject({ preview: null, expired: true });
    editor.apply('рост лимита');
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(['/api/admin/ceilings/impact-preview']);
  });

  it('an apply answered 502 leaves the outcome unknown and blocks saving until the data is read again', async () => {
    const { editor, sent } = editorWith({
      '/api/admin/ceilings': [answer(200, CONFIG), answer(200, CONFIG)],
      '/api/admin/ceilings/impact-preview': [answer(200, previewOf(changes)), answer(200, previewOf(changes))],
      '/api/admin/ceilings/impact-apply': [answer(502)],
    });
    editor.load();
    await vi.advanceTimersByTimeAsync(0);
    editor.type(`${TEXT}|подписка`, '8000');
    editor.review();
    await vi.advanceTimersByTimeAsync(0);
    editor.apply('рост лимита');
    await vi.advanceTimersByTimeAsync(0);
    expect([editor.unknown(), editor.store.getState().error]).toEqual([true, UNCONFIRMED_TEXT]);
    expect(useConsoleDrafts.getState().drafts.limits?.values).toEqual({ [`${TEXT}|подписка`]: '8000' });
    editor.recount();
    await vi.advanceTimersByTimeAsync(0);
    editor.apply('рост лимита');
    await vi.advanceTimersByTimeAsync(0);
    expect(sent.filter((url) => url.endsWith('impact-apply'))).toHaveLength(1);
    editor.refresh();
    await vi.advanceTimersByTimeAsync(0);
    expect(editor.unknown()).toBe(false);
  });

  it('typing drops a shown preview', async () => {
    const { editor } = editorWith({ '/api/admin/ceilings': [answer(200, CONFIG)], '/api/admin/ceilings/impact-preview': [answer(200, previewOf(changes))] });
    editor.load();
    await vi.advanceTimersByTimeAsync(0);
    editor.type(`${TEXT}|подписка`, '8000');
    editor.review();
    await vi.advanceTimersByTimeAsync(0);
    editor.type(`${TEXT}|подписка`, '7900');
    expect(editor.store.getState().preview).toBeNull();
  });
});
