// `запрос` for screen tests: answers scripted by method and path, a queue each whose last answer
// repeats, and silence (no answer came) where nothing was scripted. One instance per test file.
import type { RequestOutcome } from './apiClient';

export type ScriptedAnswer = { status: number; body: unknown } | 'silence';

const answers = new Map<string, ScriptedAnswer[]>();
export const scripted = {
  sent: [] as { method: string; path: string; body: unknown }[],
  answer: (key: string, ...queue: ScriptedAnswer[]) => void answers.set(key, queue),
  clear: () => {
    answers.clear();
    scripted.sent.length = 0;
  },
  request: async (path: string, init: RequestInit = {}): Promise<RequestOutcome> => {
    const method = init.method ?? 'GET';
    scripted.sent.push({ method, path, body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined });
    const queue = answers.get(`${method} ${path}`) ?? [];
    const answer = (queue.length > 1 ? queue.shift() : queue[0]) ?? 'silence';
    if (answer === 'silence') return { ok: false, status: 0, почему: 'истекло', json: async () => null, ждатьМс: 0, имяЗапроса: null, отказ: null };
    const ok = answer.status < 300;
    return { ok, status: answer.status, json: async () => answer.body, ждатьМс: 0, имяЗапроса: null, отказ: ok ? null : (answer.body as Record<string, unknown>) };
  },
};
