import { beforeEach, describe, expect, it, vi } from 'vitest';

const requests: { path: string; body: unknown }[] = [];
let reply: (body: { note: string | null }) => { ok: boolean; status: number; json: () => Promise<unknown>; отказ: Record<string, unknown> | null } = (body) => ({
  ok: true, status: 200, json: async () => ({ note: body.note }), отказ: null,
});
vi.mock('../../services/api/apiClient', () => ({
  запрос: async (path: string, init: RequestInit) => {
    const body = JSON.parse(String(init.body));
    requests.push({ path, body });
    return { ждатьМс: 0, имяЗапроса: null, ...reply(body) };
  },
}));

const { captureNoteWriter, useNotes, забытьЗаметки, запомнитьЗаметку } = await import('./userNotes');
const ID = '76561198000000002';

beforeEach(() => {
  requests.length = 0;
  забытьЗаметки();
  reply = (body) => ({ ok: true, status: 200, json: async () => ({ note: body.note }), отказ: null });
});

describe('private notes', () => {
  it('sends spaces as null, the same text as nothing, and cuts 300 characters to 256', async () => {
    запомнитьЗаметку(ID, 'было');
    const write = captureNoteWriter();
    expect(await write(ID, '   ')).toEqual({ ok: true });
    expect(await write(ID, '  ')).toBeNull();
    await write(ID, 'x'.repeat(300));
    await write(ID, ' ' + 'x'.repeat(256) + '\r\n');
    expect(requests.map((request) => request.body)).toEqual([{ note: null }, { note: 'x'.repeat(256) }]);
    expect(useNotes.getState().заметки[ID]).toBe('x'.repeat(256));
  });

  it('puts the old note back when the save is refused', async () => {
    запомнитьЗаметку(ID, 'старая');
    reply = () => ({ ok: false, status: 403, json: async () => null, отказ: { error: 'forbidden' } });
    const saved = await captureNoteWriter()(ID, 'новая');
    expect(saved).toMatchObject({ ok: false });
    expect(useNotes.getState().заметки[ID]).toBe('старая');
  });

  it('does nothing once the account signed out after the writer was taken', async () => {
    const write = captureNoteWriter();
    забытьЗаметки();
    expect(await write(ID, 'текст')).toBeNull();
    expect(requests).toHaveLength(0);
  });

  it('runs one card’s saves one at a time, in order', async () => {
    const write = captureNoteWriter();
    await Promise.all([write(ID, 'первая'), write(ID, 'вторая')]);
    expect(requests.map((request) => request.body)).toEqual([{ note: 'первая' }, { note: 'вторая' }]);
    expect(useNotes.getState().заметки[ID]).toBe('вторая');
  });
});
