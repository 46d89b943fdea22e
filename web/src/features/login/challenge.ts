// The proof-of-work challenge that guards sign-in after a refusal, registration and resets.
import { z } from 'zod';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { хешРешения, нулевыхБит } from '../../shared/sha256Block';

export const taskSchema = z.object({
  соль: z.string().min(1).max(40),
  подпись: z.string(),
  сложность: z.number().int().min(0).max(40),
  до: z.number(),
});
export type Задача = z.infer<typeof taskSchema>;

const BATCH = 20_000;

function abortError(): Error {
  const error = new Error('aborted');
  error.name = 'AbortError';
  return error;
}

const yieldToPage = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

export async function solveTask(task: Задача, signal?: AbortSignal, onProgress?: (share: number) => void): Promise<string> {
  for (let counter = 0; ; ) {
    if (signal?.aborted) throw abortError();
    const end = counter + BATCH;
    for (; counter < end; counter += 1) {
      if (нулевыхБит(хешРешения(task.соль, String(counter))) >= task.сложность) return String(counter);
    }
    onProgress?.(Math.min(0.99, counter / 2 ** task.сложность));
    await yieldToPage();
  }
}

export function taskFrom(value: unknown): Задача | null {
  const parsed = taskSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

export type ChallengeResult = { outcome: RequestOutcome } | { failure: 'captcha' | 'network'; stage?: 'challenge' };

function post(path: string, body: unknown, signal?: AbortSignal): Promise<RequestOutcome> {
  return запрос(path, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
    signal,
  });
}

export async function withChallenge(
  path: string,
  body: Record<string, unknown>,
  signal: AbortSignal | undefined,
  turnstile: string | null,
  firstTask?: Задача | null,
): Promise<ChallengeResult> {
  let task = firstTask ?? null;
  for (let pass = 0; pass < 2; pass += 1) {
    if (!task) {
      const asked = await post('/auth/challenge', { turnstile }, signal);
      task = asked.ok ? taskFrom(await asked.json()) : null;
      if (!task) return { failure: asked.status === 0 ? 'network' : 'captcha', stage: 'challenge' };
    }
    let ответ: string;
    try {
      ответ = await solveTask(task, signal);
    } catch {
      return { failure: 'captcha' };
    }
    const outcome = await post(path, { ...body, капча: { ...task, ответ }, turnstile }, signal);
    if (outcome.status === 0) return { failure: 'network' };
    if (outcome.status !== 400 || outcome.отказ?.error !== 'captcha') return { outcome };
    task = taskFrom(outcome.отказ.капча);
  }
  return { failure: 'captcha' };
}

export { post as postJson };
