// What an answer of "/auth/me" says about the session, and the confirmation that an unauthorized
// answer needs before anyone acts on it.
import { api } from '../api/apiClient';
import { meRecordParser, type SessionUser } from './meRecord';

export type MeAnswer = { kind: 'valid'; record: SessionUser } | { kind: 'transient' | 'terminal' | 'unauthorized' };

async function bodyOf(response: Response): Promise<unknown> {
  try {
    return JSON.parse(await response.text()) as unknown;
  } catch {
    return null;
  }
}

export async function classifyMeAnswer(response: Response): Promise<MeAnswer> {
  if (response.ok) {
    const record = meRecordParser(await bodyOf(response));
    return record ? { kind: 'valid', record } : { kind: 'transient' };
  }
  if (response.status === 403) return { kind: 'terminal' };
  if (response.status !== 401) return { kind: 'transient' };
  const error = ((await bodyOf(response)) as { error?: unknown } | null)?.error;
  return error === 'session expired' || error === 'session revoked' ? { kind: 'terminal' } : { kind: 'unauthorized' };
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** A single 401 never signs anyone out: the service must say so four times over about 9.5 s. */
export async function confirmUnauthorized(check: () => boolean): Promise<MeAnswer> {
  for (const ms of [1500, 3000, 5000]) {
    if (!check()) return { kind: 'transient' };
    await wait(ms);
    if (!check()) return { kind: 'transient' };
    let answer: MeAnswer;
    try {
      answer = await classifyMeAnswer(await api('/auth/me', {}));
    } catch {
      return { kind: 'transient' };
    }
    if (!check()) return { kind: 'transient' };
    if (answer.kind !== 'unauthorized') return answer;
  }
  return { kind: 'unauthorized' };
}
