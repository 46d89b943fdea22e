import { describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { DEFAULT_GUILD_JOIN_SETTINGS, type GuildJoinSettings } from '../../../shared/wire/guildJoin';
import { PERM, permMask } from '../../../shared/permissionBits';
import { cardLocked, chooseCard, eligibleRoles, keepMine, newItemId, normalised, shownCard } from './joinDraft';
import { createJoinEditor, joinFlags, JOIN_TEXTS, type JoinAdminView } from './joinEditor';

const answer = (body: unknown, status = 200, отказ: Record<string, unknown> | null = null): RequestOutcome => ({ ok: status >= 200 && status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ });
const view = (revision: number, settings: Partial<GuildJoinSettings> = {}, extra: Partial<JoinAdminView> = {}): JoinAdminView => ({
  settings: { ...DEFAULT_GUILD_JOIN_SETTINGS, ...settings }, revision, vanity: null, vanityAllowed: false, discoveryBlockers: [], pendingRequests: 0, ...extra,
});

function editorWith(answers: (RequestOutcome | Error)[], allowed = () => true) {
  const calls: { method: string; body: unknown }[] = [];
  const request = vi.fn(async (_path: string, init?: RequestInit) => {
    calls.push({ method: init?.method ?? 'GET', body: init?.body ? JSON.parse(String(init.body)) : null });
    const next = answers.shift();
    if (!next || next instanceof Error) throw next ?? new Error('no answer');
    return next;
  });
  const editor = createJoinEditor({ guildId: 'g1', request, allowed });
  return { editor, calls, state: () => editor.getState() };
}

async function loaded(first: JoinAdminView, rest: (RequestOutcome | Error)[] = [], allowed = () => true) {
  const made = editorWith([answer(first), ...rest], allowed);
  await made.editor.load();
  return made;
}

describe('mode cards', () => {
  it.each([
    [{ mode: 'apply', discoverable: true }, 'apply'],
    [{ mode: 'invite', discoverable: true }, 'public'],
    [{ mode: 'invite', discoverable: false }, 'invite'],
  ] as const)('show %j as %s', (settings, card) => expect(shownCard(settings)).toBe(card));

  it.each([
    ['apply', { discoverable: true }, { mode: 'apply', discoverable: true }],
    ['invite', { discoverable: true }, { mode: 'invite', discoverable: false }],
    ['public', { mode: 'apply' }, { mode: 'invite', discoverable: true }],
  ] as const)('choosing %s over %j sets %j', (card, from, to) => expect(chooseCard({ ...DEFAULT_GUILD_JOIN_SETTINGS, ...from }, card)).toMatchObject(to));

  it('lock the public card while a blocker stands, unless it already shows', () => {
    expect(cardLocked(DEFAULT_GUILD_JOIN_SETTINGS, 'public', ['too-young'])).toBe(true);
    expect(cardLocked({ ...DEFAULT_GUILD_JOIN_SETTINGS, discoverable: true }, 'public', ['too-young'])).toBe(false);
    expect(cardLocked(DEFAULT_GUILD_JOIN_SETTINGS, 'apply', ['too-young'])).toBe(false);
  });
});

describe('the join draft', () => {
  it('drops blank rules, blank choices and blank onboarding answers', () => {
    const draft: GuildJoinSettings = {
      ...DEFAULT_GUILD_JOIN_SETTINGS,
      rules: ['  ', '', ' \t'],
      questions: [{ id: 'q1', kind: 'choice', prompt: 'Что?', required: true, multi: false, choices: ['а', ' ', 'б'] }],
      onboarding: [{ id: 'o1', prompt: 'Игры', multi: true, required: false, options: [{ id: 'a1', label: ' ', roleIds: [] }, { id: 'a2', label: 'Шутеры', roleIds: ['r1'] }] }],
    };
    const clean = normalised(draft);
    expect(clean.rules).toEqual([]);
    expect(clean.questions[0]).toMatchObject({ choices: ['а', 'б'] });
    expect(clean.onboarding[0]?.options.map((option) => option.id)).toEqual(['a2']);
  });

  it('keeps the changed fields over the newer server settings and takes the rest from the server', () => {
    const old = { ...DEFAULT_GUILD_JOIN_SETTINGS, rules: ['Старое'] };
    const draft = { ...old, widget: true };
    const latest = { ...old, rules: ['Новое правило'], mode: 'apply' as const };
    expect(keepMine(old, draft, latest)).toEqual({ ...latest, widget: true });
  });

  it('never offers a role with a manager right as a reward', () => {
    const roles = [
      { id: 'r1', permissions: permMask('SEND_MESSAGES') },
      { id: 'r2', permissions: permMask('MANAGE_MESSAGES') },
      { id: 'r3', permissions: PERM.ADMIN },
    ];
    expect(eligibleRoles(roles).map((role) => role.id)).toEqual(['r1']);
  });

  it('makes ids of 8 base-36 characters', () => expect(newItemId()).toMatch(/^[a-z0-9]{8}$/));
});

describe('the join editor', () => {
  it('saves only a changed draft, with the revision it read, and takes the confirmed view', async () => {
    const { editor, calls, state } = await loaded(view(3), [answer(view(4, { widget: true }))]);
    expect(await editor.save()).toBe(true);
    expect(calls).toHaveLength(1);
    editor.edit((settings) => ({ ...settings, widget: true }));
    expect(await editor.save()).toBe(true);
    expect(calls[1]).toEqual({ method: 'PUT', body: { settings: { ...DEFAULT_GUILD_JOIN_SETTINGS, widget: true }, revision: 3 } });
    expect(state()).toMatchObject({ view: { revision: 4 }, draft: { widget: true }, unknown: false, notice: JOIN_TEXTS.saved });
  });

  it('saves a list of three blank rules as an empty list', async () => {
    const { editor, calls } = await loaded(view(1, { rules: ['Без спама'] }), [answer(view(2))]);
    editor.edit((settings) => ({ ...settings, rules: ['', '  ', ' '] }));
    expect(await editor.save()).toBe(true);
    expect(calls[1]?.body).toMatchObject({ settings: { rules: [] } });
  });

  it('keeps the draft on a conflict and merges it over the newer settings on request', async () => {
    const { editor, state } = await loaded(view(1), [answer(null, 409, { error: 'conflict' }), answer(view(2, { rules: ['Чужое правило'] }))]);
    editor.edit((settings) => ({ ...settings, widget: true }));
    expect(await editor.save()).toBe(false);
    expect(state()).toMatchObject({ conflict: true, unknown: false, refusal: JOIN_TEXTS.conflict, draft: { widget: true } });
    expect(joinFlags(state(), true)).toMatchObject({ blocked: true, mayKeepMine: false });
    await editor.load();
    expect(state()).toMatchObject({ conflict: true, view: { revision: 1 }, latest: { revision: 2 }, notice: JOIN_TEXTS.review });
    expect(joinFlags(state(), true).mayKeepMine).toBe(true);
    editor.keepChanges();
    expect(state()).toMatchObject({ conflict: false, view: { revision: 2 }, draft: { widget: true, rules: ['Чужое правило'] }, notice: JOIN_TEXTS.kept });
  });

  it('settles a lost answer silently when a read shows the written settings at a higher revision', async () => {
    const { editor, state } = await loaded(view(5), [new Error('lost'), answer(view(6, { widget: true }))]);
    editor.edit((settings) => ({ ...settings, widget: true }));
    expect(await editor.save()).toBe(false);
    expect(state()).toMatchObject({ unknown: true, refusal: JOIN_TEXTS.saveThrown });
    expect(await editor.save()).toBe(false);
    await editor.load();
    expect(state()).toMatchObject({ unknown: false, conflict: false, refusal: null, notice: null, view: { revision: 6 }, draft: { widget: true } });
  });

  it('reads once a lost save settles when a change was told while it ran', async () => {
    let settle!: (outcome: RequestOutcome) => void;
    const reads = [answer(view(1)), answer(view(2, { widget: true }))];
    const request = vi.fn(async (_path: string, init?: RequestInit) => (init?.method === 'PUT' ? new Promise<RequestOutcome>((done) => (settle = done)) : reads.shift()!));
    const editor = createJoinEditor({ guildId: 'g1', request, allowed: () => true });
    await editor.load();
    editor.edit((settings) => ({ ...settings, widget: true }));
    const saving = editor.save();
    await editor.load();
    settle(answer(null, 502));
    expect(await saving).toBe(false);
    await vi.waitFor(() => expect(editor.getState()).toMatchObject({ unknown: false, refusal: null, view: { revision: 2 } }));
  });

  it('enters the conflict when a lost save is followed by a read of other settings', async () => {
    const { editor, state } = await loaded(view(5), [answer(null, 502), answer(view(6, { rules: ['Иное'] }))]);
    editor.edit((settings) => ({ ...settings, widget: true }));
    await editor.save();
    expect(state()).toMatchObject({ unknown: true, refusal: JOIN_TEXTS.unconfirmed });
    await editor.load();
    expect(state()).toMatchObject({ conflict: true, notice: JOIN_TEXTS.review, draft: { widget: true } });
  });

  it.each([
    ['an answer at the same revision', answer(view(1, { widget: true }))],
    ['an answer with other settings', answer(view(2))],
    ['an unreadable answer', answer({ settings: 'нет' })],
  ])('leaves the save unconfirmed for %s', async (_, reply) => {
    const { editor, state } = await loaded(view(1), [reply]);
    editor.edit((settings) => ({ ...settings, widget: true }));
    expect(await editor.save()).toBe(false);
    expect(state()).toMatchObject({ unknown: true, refusal: JOIN_TEXTS.unconfirmed });
  });

  it.each([
    ['invalid', 400, { error: 'invalid' }, JOIN_TEXTS.invalid],
    ['a code of the table', 400, { error: 'vanity-taken' }, null],
    ['no code', 403, null, 'Не хватает прав.'],
  ])('shows the refusal for %s and clears the unknown mark', async (_, status, отказ, text) => {
    const { editor, state } = await loaded(view(1), [answer(null, status, отказ)]);
    editor.edit((settings) => ({ ...settings, widget: true }));
    expect(await editor.save()).toBe(false);
    expect(state().unknown).toBe(false);
    expect(state().refusal).toEqual(text ?? expect.any(String));
  });

  it('refuses a draft the settings schema does not take before sending it', async () => {
    const { editor, calls, state } = await loaded(view(1));
    editor.edit((settings) => ({ ...settings, questions: [{ id: 'q1', kind: 'short', prompt: '  ', required: true }] }));
    expect(await editor.save()).toBe(false);
    expect(calls).toHaveLength(1);
    expect(state().refusal).toBe(JOIN_TEXTS.invalidDraft);
  });

  it('keeps edits made during a save and replaces a clean draft on a read', async () => {
    let settle!: (outcome: RequestOutcome) => void;
    const request = vi.fn(async (_path: string, init?: RequestInit) => (init?.method === 'PUT' ? new Promise<RequestOutcome>((done) => (settle = done)) : answer(view(2, { rules: ['Свежее'] }))));
    const editor = createJoinEditor({ guildId: 'g1', request, allowed: () => true });
    editor.replaceView(view(1));
    editor.edit((settings) => ({ ...settings, widget: true }));
    const saving = editor.save();
    editor.edit((settings) => ({ ...settings, mode: 'apply' }));
    settle(answer(view(2, { widget: true })));
    expect(await saving).toBe(true);
    expect(editor.getState().draft).toMatchObject({ widget: true, mode: 'apply' });
    editor.reset();
    await vi.waitFor(() => expect(editor.getState().draft).toMatchObject({ rules: ['Свежее'], mode: 'invite' }));
  });

  it('tells a failed first read apart from an unreadable one and an exception', async () => {
    for (const [reply, text] of [
      [answer(null, 500), 'Не удалось загрузить данные. Попробуйте ещё раз немного позже.'],
      [answer({}), JOIN_TEXTS.unreadable],
      [new Error('down'), JOIN_TEXTS.thrown],
    ] as const) {
      const { editor, state } = editorWith([reply]);
      await editor.load();
      expect(state()).toMatchObject({ view: null, refusal: text, reading: false });
    }
  });

  it('drops answers after the right went away, and resets the draft locally without it', async () => {
    let allowed = true;
    const { editor, state } = await loaded(view(1), [answer(view(2, { widget: true }))], () => allowed);
    editor.edit((settings) => ({ ...settings, rules: ['Моё'] }));
    const reading = editor.load();
    allowed = false;
    await reading;
    expect(state()).toMatchObject({ latest: { revision: 1 }, draft: { rules: ['Моё'] } });
    editor.reset();
    expect(state()).toMatchObject({ draft: { rules: [] }, notice: JOIN_TEXTS.resetWithoutRight });
  });
});
