import { describe, expect, it } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { PERM } from '../../../shared/permissionBits';
import { createOverwriteEditor, CONFLICT_TEXT } from './overwriteEditor';
import { EVERYONE, bitState, offeredItems, readRuleList, ruleOf, saveRefusalText, targetRows, withBit, type Rule } from './overwriteRules';

const role = (id: string, allow: number, deny: number): Rule => ({ targetType: 'role', targetId: id, allow, deny });
const member = (id: string, allow: number, deny: number): Rule => ({ targetType: 'member', targetId: id, allow, deny });
const answer = (body: unknown, status = 200, отказ: Record<string, unknown> | null = null): RequestOutcome => ({
  ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ,
});
const SEND = PERM.SEND_MESSAGES;
const VIEW = PERM.VIEW_CHANNEL;

describe('overwrite rules', () => {
  it('moves a denied bit to allowed in one step and clears it with inherit', () => {
    const list = [role('r', 0, SEND)];
    const allowed = withBit(list, { type: 'role', id: 'r' }, SEND, 'allow');
    expect(allowed).toEqual([role('r', SEND, 0)]);
    expect(bitState(allowed[0], SEND)).toBe('allow');
    expect(withBit(allowed, { type: 'role', id: 'r' }, SEND, 'none')).toEqual([]);
  });

  it('refuses a list with two rules for one role as a whole', () => {
    expect(readRuleList({ overrides: [role('r', SEND, 0), role('r', 0, VIEW)] })).toBeNull();
    expect(readRuleList({ overrides: [role('r', SEND, 0), member('r', 0, VIEW)] })).toHaveLength(2);
    expect(readRuleList({})).toBeNull();
  });

  it('offers voice and thread items on a category, and no thread items on a voice channel', () => {
    const keys = (kind: 'category' | 'text' | 'voice') => offeredItems(kind, false).map((item) => item.key);
    expect(keys('category')).toEqual(expect.arrayContaining(['CONNECT', 'SPEAK', 'STREAM', 'CAMERA', 'CREATE_PUBLIC_THREADS', 'MANAGE_THREADS']));
    expect(keys('voice')).toContain('CONNECT');
    expect(keys('voice')).not.toContain('CREATE_PUBLIC_THREADS');
    expect(keys('text')).not.toContain('CONNECT');
    expect(keys('category')).not.toContain('MANAGE_WEBHOOKS');
    expect(offeredItems('text', true).map((item) => item.key)).toContain('MANAGE_WEBHOOKS');
  });

  it('lists everyone first, ruled targets in order, then the pending selection', () => {
    const rows = targetRows([member('m', SEND, 0), role('@everyone', 0, VIEW)], { type: 'role', id: 'new' });
    expect(rows.map((row) => [row.target.id, row.pending])).toEqual([['@everyone', false], ['m', false], ['new', true]]);
  });

  it.each([
    [409, null, CONFLICT_TEXT],
    [403, { error: 'beyond-your-permissions' }, 'Нельзя менять права, которых у вас нет.'],
    [403, { error: 'outranked' }, 'Эта роль выше вашей — её правило менять нельзя.'],
    [403, { error: 'needs-manage-roles' }, 'Правило для @everyone меняет тот, у кого есть «Управление ролями».'],
    [400, { error: 'too-many-overrides' }, 'В разделе уже 50 исключений — уберите лишние.'],
    [403, null, 'Не хватает прав для изменения этого правила.'],
    [500, null, 'Не удалось сохранить правило. Черновик сохранён — проверьте связь и повторите.'],
  ])('status %i with %j reads as its text', (status, refusal, text) => expect(saveRefusalText(status, refusal, 'categories')).toBe(text));
});

function editorWith(list: Rule[], write: (body: { allow: number; deny: number; expected: unknown }) => RequestOutcome) {
  const sent: unknown[] = [];
  const editor = createOverwriteEditor({
    scope: 'channels',
    read: async () => answer({ overrides: list }),
    write: async (_target, body) => (sent.push(body), write(body)),
    roleExists: () => true,
    isCurrent: () => true,
  });
  return { editor, sent };
}

describe('the overwrite editor', () => {
  it('removes a member row whose last bit is cleared and selects everyone after the save', async () => {
    const { editor, sent } = editorWith([member('m', SEND, 0)], (body) => answer({ ok: true, allow: body.allow, deny: body.deny }));
    await editor.load();
    expect(editor.select({ type: 'member', id: 'm' })).toBe(true);
    editor.setBit(SEND, 'none');
    expect(editor.select(EVERYONE)).toBe(false);
    await editor.save();
    expect(sent).toEqual([{ allow: 0, deny: 0, expected: { allow: SEND, deny: 0 } }]);
    expect(editor.store.getState().selected).toEqual(EVERYONE);
    expect(targetRows(editor.store.getState().draft, EVERYONE)).toHaveLength(1);
  });

  it('keeps the draft on a conflict until «Сброс» loads the current rules', async () => {
    const { editor } = editorWith([role('r', 0, SEND)], () => answer({ error: 'override-conflict' }, 409, { error: 'override-conflict' }));
    await editor.load();
    editor.select({ type: 'role', id: 'r' });
    editor.setBit(SEND, 'allow');
    await editor.save();
    expect(editor.store.getState().refusal).toBe(CONFLICT_TEXT);
    expect(ruleOf(editor.store.getState().draft, { type: 'role', id: 'r' })).toEqual(role('r', SEND, 0));
    await editor.reset();
    expect(editor.store.getState()).toMatchObject({ refusal: null, draft: [role('r', 0, SEND)] });
    expect(editor.dirty()).toBe(false);
  });

  it('does not count a save the answer does not confirm', async () => {
    const { editor } = editorWith([], () => answer({ ok: true, allow: 0, deny: 0 }));
    await editor.load();
    editor.setBit(VIEW, 'deny');
    await editor.save();
    expect(editor.store.getState().refusal).toContain('Сервер не подтвердил');
    expect(editor.store.getState().server).toEqual([]);
  });

  it('shows a list that failed to load as a failure, with nothing to edit', async () => {
    const editor = createOverwriteEditor({ scope: 'channels', read: async () => answer(null, 500), write: async () => answer({}), roleExists: () => true, isCurrent: () => true });
    await editor.load();
    expect(editor.store.getState()).toMatchObject({ failure: true, server: null });
    editor.setBit(VIEW, 'deny');
    expect(editor.store.getState().draft).toEqual([]);
  });
});
