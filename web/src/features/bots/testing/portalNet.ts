// The screens' tests of the bot platform answer its requests from a table: `vi.mock` of the request
// module with this one, then `answer` what each "METHOD path" gets (the last answer repeats; none
// is silence, as a lost connection) and read `sent`.
import type { RequestOutcome } from '../../../services/api/apiClient';

export type Answer = { status: number; body: unknown } | 'silence';
export const sent: { method: string; path: string; body: unknown }[] = [];
const answers = new Map<string, Answer[]>();

export const answer = (key: string, ...queue: Answer[]): void => void answers.set(key, queue);
export function resetNet(): void {
  sent.length = 0;
  answers.clear();
}

export async function запрос(path: string, init: RequestInit = {}): Promise<RequestOutcome> {
  const method = init.method ?? 'GET';
  // Uploads send a form; it is kept as it was sent.
  sent.push({ method, path, body: typeof init.body === 'string' ? JSON.parse(init.body) : (init.body ?? undefined) });
  const queue = answers.get(`${method} ${path}`) ?? [];
  const next = (queue.length > 1 ? queue.shift() : queue[0]) ?? 'silence';
  if (next === 'silence') return { ok: false, status: 0, почему: 'нет-связи', json: async () => null, ждатьМс: 0, имяЗапроса: null, отказ: null } as unknown as RequestOutcome;
  const ok = next.status < 300;
  return { ok, status: next.status, json: async () => next.body, ждатьМс: 0, имяЗапроса: null, отказ: ok ? null : (next.body as Record<string, unknown>) } as unknown as RequestOutcome;
}
