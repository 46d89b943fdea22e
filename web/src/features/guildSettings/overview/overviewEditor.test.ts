import { describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { createOverviewEditor, derived, TEXTS } from './overviewEditor';
import { mergeIntoGuild } from './mergeConfirmation';
import { changedFields, formOf, baseOf, readGoal } from './overviewDraft';

const overview = {
  name: 'Таверна',
  icon: null,
  systemChannelId: null,
  afkChannelId: null,
  afkTimeoutSecs: 300,
  memberListLabel: null,
  verification: 'open' as const,
  boostGoal: 0,
  boostBarShown: true,
};
const read = (values = overview) => ({ guildId: 'g1', overview: values, expected: values });
const answer = (status: number, body: unknown): RequestOutcome => ({
  ok: status >= 200 && status < 300,
  status,
  json: async () => body,
  ждатьМс: 0,
  имяЗапроса: null,
  отказ: status >= 400 ? (body as Record<string, unknown>) : null,
});

function editorWith(answers: (RequestOutcome | Error)[], access: () => 'ok' | 'no-right' | 'no-session' = () => 'ok') {
  const sent: { path: string; init?: RequestInit }[] = [];
  const onConfirmed = vi.fn();
  const editor = createOverviewEditor({
    guildId: 'g1',
    access,
    onConfirmed,
    request: async (path, init) => {
      sent.push({ path, init });
      const next = answers.shift();
      if (!next || next instanceof Error) throw next ?? new Error('no answer');
      return next;
    },
  });
  return { editor, sent, onConfirmed };
}
const bodyOf = (init?: RequestInit) => JSON.parse(String(init?.body));

describe('the overview draft', () => {
  it.each([
    ['0', 0],
    ['', 0],
    ['1000', 1000],
    [' 25 ', 25],
    ['1500', null],
    ['abc', null],
    ['-1', null],
    ['2.5', null],
    ['1e3', null],
  ])('reads the goal %j as %j', (text, goal) => {
    expect(readGoal(text)).toBe(goal);
  });

  it('sends a label of spaces as none and leaves an unreadable goal out of the changes', () => {
    const base = baseOf({ ...overview, memberListLabel: 'Игроки' });
    expect(changedFields(base, { ...formOf(base), memberListLabel: '   ', boostGoal: 'abc' })).toEqual({ memberListLabel: null });
  });
});

describe('the overview editor', () => {
  it('sends only the changed fields with the loaded snapshot and takes the confirmation', async () => {
    const saved = { ...overview, name: 'Новая' };
    const { editor, sent, onConfirmed } = editorWith([answer(200, read()), answer(200, { ...read(saved), ok: true })]);
    await editor.load('initial');
    editor.edit({ name: ' Новая ' });
    await editor.save();
    expect(sent[1].path).toBe('/api/guilds/g1');
    expect(bodyOf(sent[1].init)).toEqual({ overviewEdit: { patch: { name: 'Новая' }, expected: overview } });
    expect(editor.getState()).toMatchObject({ unknown: false, conflict: false, phase: 'ready' });
    expect(onConfirmed).toHaveBeenCalledWith(saved, baseOf(overview));
  });

  it.each(['abc', '1500'])('sends nothing while the goal reads %j', async (goal) => {
    const { editor, sent } = editorWith([answer(200, read())]);
    await editor.load('initial');
    editor.edit({ boostGoal: goal, name: 'Другое' });
    expect(derived(editor.getState(), 'ok').saveDisabled).toBe(true);
    await editor.save();
    expect(sent).toHaveLength(1);
  });

  it('keeps the draft on a conflict and blocks saving until a check', async () => {
    const { editor, sent } = editorWith([answer(200, read()), answer(409, { error: 'guild-overview-conflict' })]);
    await editor.load('initial');
    editor.edit({ name: 'Моё' });
    await editor.save();
    expect(editor.getState()).toMatchObject({ conflict: true, failure: TEXTS.conflict });
    expect(editor.getState().form?.name).toBe('Моё');
    await editor.save();
    expect(sent).toHaveLength(2);
  });

  it.each([
    ['a 502', answer(502, { error: 'bad-gateway' })],
    ['a lost answer', new Error('network')],
    ['a confirmation naming another name', answer(200, { ...read({ ...overview, name: 'Чужое' }), ok: true })],
  ])('leaves the save unknown after %s, and a read showing the values settles it', async (_name, outcome) => {
    const mine = { ...overview, name: 'Моё' };
    const { editor, sent } = editorWith([answer(200, read()), outcome, answer(200, read(mine))]);
    await editor.load('initial');
    editor.edit({ name: 'Моё' });
    await editor.save();
    expect(editor.getState()).toMatchObject({ unknown: true, failure: TEXTS.unknown });
    expect(derived(editor.getState(), 'ok').saveDisabled).toBe(true);
    await editor.save();
    expect(sent).toHaveLength(2);
    await editor.load('verify');
    expect(editor.getState()).toMatchObject({ unknown: false, review: false, message: TEXTS.same });
  });

  it('puts the user changes over a newer server state and asks for a review', async () => {
    const newer = { ...overview, afkTimeoutSecs: 900 };
    const { editor } = editorWith([answer(200, read()), answer(502, {}), answer(200, read(newer))]);
    await editor.load('initial');
    editor.edit({ name: 'Моё' });
    await editor.save();
    await editor.load('verify');
    expect(editor.getState()).toMatchObject({ review: true, message: TEXTS.review });
    expect(editor.getState().form).toMatchObject({ name: 'Моё', afkTimeoutSecs: 900 });
    editor.keepDraft();
    expect(editor.getState()).toMatchObject({ review: false, message: TEXTS.kept });
  });

  it('keeps the draft and says so when the right is withdrawn, and drops the answer in flight', async () => {
    let access: 'ok' | 'no-right' = 'ok';
    let release: (outcome: RequestOutcome) => void = () => undefined;
    const editor = createOverviewEditor({
      guildId: 'g1',
      access: () => access,
      onConfirmed: vi.fn(),
      request: (path) => (path.endsWith('/overview') ? Promise.resolve(answer(200, read())) : new Promise((done) => (release = done))),
    });
    await editor.load('initial');
    editor.edit({ name: 'Моё' });
    const saving = editor.save();
    access = 'no-right';
    editor.accessChanged();
    release(answer(200, { ...read({ ...overview, name: 'Моё' }), ok: true }));
    await saving;
    expect(editor.getState()).toMatchObject({ message: TEXTS.noRight });
    expect(editor.getState().form?.name).toBe('Моё');
    expect(derived(editor.getState(), access).saveDisabled).toBe(true);
  });

  it('refuses an answer for another server on reading', async () => {
    const { editor } = editorWith([answer(200, { ...read(), guildId: 'g2' })]);
    await editor.load('initial');
    expect(editor.getState()).toMatchObject({ loaded: null, failure: TEXTS.neverLoaded });
  });
});

describe('merging a confirmation', () => {
  it('takes the confirmed values yet keeps a newer name the gateway pushed meanwhile', () => {
    const guild = { id: 'g1', ...overview, name: 'Пришло позже', afkTimeoutSecs: 300 };
    const confirmed = { ...overview, name: 'Моё', afkTimeoutSecs: 900 };
    expect(mergeIntoGuild(guild, confirmed, baseOf(overview))).toMatchObject({ name: 'Пришло позже', afkTimeoutSecs: 900 });
  });
});
