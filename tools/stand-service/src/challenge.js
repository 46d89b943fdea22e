// Proof-of-work tasks: the page must find a counter whose SHA-256 of "соль:counter" starts with
// the asked number of zero bits.
import { createHash, randomBytes } from 'node:crypto';

const TASK_LIFETIME_MS = 120_000;

export function newTask(state) {
  const соль = randomBytes(12).toString('hex');
  const сложность = state.config.challengeDifficulty;
  const до = Date.now() + TASK_LIFETIME_MS;
  return { соль, сложность, до, подпись: state.sign(`${соль}:${сложность}:${до}`) };
}

function zeroBits(bytes) {
  let count = 0;
  for (const byte of bytes) {
    if (byte === 0) {
      count += 8;
      continue;
    }
    return count + Math.clz32(byte) - 24;
  }
  return count;
}

export function solved(state, task) {
  if (!task || typeof task !== 'object') return false;
  const { соль, сложность, до, подпись, ответ } = task;
  if (typeof соль !== 'string' || typeof сложность !== 'number' || typeof до !== 'number' || typeof ответ !== 'string') {
    return false;
  }
  if (подпись !== state.sign(`${соль}:${сложность}:${до}`) || до < Date.now()) return false;
  if (сложность < state.config.challengeDifficulty) return false;
  return zeroBits(createHash('sha256').update(`${соль}:${ответ}`).digest()) >= сложность;
}
