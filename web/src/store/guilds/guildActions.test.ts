// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { setMemberRole } from './guildActions';
import { setupRestStub } from '../core/restStubForTests';
import { app } from '../core/useApp';

setupRestStub();

describe('member role changes', () => {
  it('run one at a time: a second change while the first waits is refused', async () => {
    let answer: (response: Response) => void = () => undefined;
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => (answer = resolve))));
    const first = setMemberRole('g1', 'u1', 'admin');
    expect(await setMemberRole('g1', 'u2', 'admin')).toBeNull();
    expect(app().toasts.at(-1)).toMatchObject({ authorName: 'Действие ещё выполняется', тон: 'отказ' });
    answer(new Response(JSON.stringify({ error: 'x' }), { status: 404 }));
    expect((await first)?.status).toBe(404);
    expect(app().toasts.at(-1)).toMatchObject({ authorName: 'Роль не изменена', preview: 'Участника здесь уже нет.' });
  });
});
