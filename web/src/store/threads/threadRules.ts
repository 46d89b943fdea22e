// What the frame asks before it offers thread actions: who may write in a thread, which thread button
// a message gets and the name a new thread starts with.
import { isSystemKind } from '../../shared/messages';
import { can, PERM } from '../../shared/permissionBits';
import { firstCodePoints } from '../../shared/text';
import { строкаПревью } from '../chat';

const { VIEW_CHANNEL, SEND_MESSAGES, CREATE_PUBLIC_THREADS, CREATE_PRIVATE_THREADS, SEND_MESSAGES_IN_THREADS, MANAGE_THREADS } = PERM;
const DEFAULT_NAME_LENGTH = 40;

export const canView = (mask: number): boolean => can(mask, VIEW_CHANNEL);

export const canManageThreads = (mask: number): boolean => can(mask, MANAGE_THREADS);
export const canCreateThreads = (mask: number): { public: boolean; private: boolean } => ({ public: can(mask, CREATE_PUBLIC_THREADS), private: can(mask, CREATE_PRIVATE_THREADS) });

export function canPostInThread(mask: number, locked = false): boolean {
  return can(mask, SEND_MESSAGES_IN_THREADS) && (can(mask, SEND_MESSAGES) || can(mask, MANAGE_THREADS)) && (!locked || can(mask, MANAGE_THREADS));
}

/** The thread button of a message: none for system messages or when the permissions are not known. */
export function threadActionLabel(message: { kind?: string | null; thread?: unknown }, mask: number | undefined): string | null {
  if (isSystemKind(message.kind) || mask === undefined) return null;
  if (message.thread) return 'Открыть ветку';
  return can(mask, CREATE_PUBLIC_THREADS) ? 'Создать ветку' : null;
}

export function defaultThreadName(content: string): string {
  const plain = строкаПревью(content, {}, Number.MAX_SAFE_INTEGER).replace(/[\p{Cc}\p{Cf}]/gu, '');
  return firstCodePoints(plain, DEFAULT_NAME_LENGTH).trim();
}
