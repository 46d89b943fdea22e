// What the user does with threads: creating them, joining and leaving, adding and removing people,
// member lists, edits, deletion and the notification level.
import { createThreadResponseSchema, threadMemberSchema, threadSchema } from '../../shared/wire/chat';
import { captureSessionOwner } from '../../services/session/useSession';
import { me } from '../core/currentUser';
import { putDraft, seedFeed, setMuteFor, type NotifyLevel, receiveMessage, sendRefusalText } from '../chat';
import { writeLocal } from '../core/localWrites';
import { parentReadable, threadRequest, threadRequestRunning, threadRequestsFull } from './threadAccess';
import { touchMemberList } from './threadBook';
import { refuseThread, threadRefusalText, threadUnreadableText } from './threadRefusal';
import { applyThreadMembers, openThread } from './threads';
import { removeThread, storeThreads } from './threadRecords';
import { app, inOneWrite, type AppState } from '../core/useApp';
import { setThreads } from './setThreads';
import { STORAGE_KEYS } from '../../shared/storageKeys';

type Member = AppState['threadMembers'][string]['members'][number];

const json = (method: string, body: unknown): RequestInit => ({ method, body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const threadPath = (id: string) => `/api/threads/${encodeURIComponent(id)}`;
const scopeOf = (id: string) => ({ parentId: app().threads[id]?.parentId ?? null, threadId: id });

async function create(parentId: string, messageId: string | null, body: Record<string, unknown>): Promise<string | null> {
  const path = messageId
    ? `/api/channels/${encodeURIComponent(parentId)}/messages/${encodeURIComponent(messageId)}/threads`
    : `/api/channels/${encodeURIComponent(parentId)}/threads`;
  const answer = await threadRequest(`create:${parentId}:${messageId ?? ''}`, { parentId }, path, json('POST', body));
  if (!answer) return null;
  const { outcome } = answer;
  if (!outcome.ok) {
    refuseThread(outcome, messageId ? 'thread-create-message-gone' : 'thread-create-parent-gone', app().channelGuild[parentId] ?? app().currentGuildId ?? undefined);
    const existing = outcome.отказ?.error === 'thread-exists' ? outcome.отказ.threadId : undefined;
    if (outcome.отказ?.error === 'thread-exists') setThreads({ threadCreate: null });
    if (typeof existing === 'string') void openThread(existing, parentId);
    return null;
  }
  const parsed = createThreadResponseSchema.safeParse(answer.body);
  if (!parsed.success) {
    setThreads({ threadError: threadUnreadableText() });
    return null;
  }
  const { thread, message, messageError } = parsed.data;
  storeThreads([{ thread, joined: true }]);
  const draft = messageError && typeof body.message === 'string' ? body.message : null;
  inOneWrite(() => {
    setThreads({ threadCreate: null, threadError: messageError ? `Ветка создана. Первое сообщение не отправлено. ${sendRefusalText(messageError)}` : null });
    if (message) seedFeed(thread.id, receiveMessage(message, me()?.steamId64));
    if (draft) putDraft(thread.id, draft);
  });
  if (draft) writeLocal(STORAGE_KEYS.drafts, app().drafts);
  await openThread(thread.id, parentId);
  return thread.id;
}

export const createThread = (channelId: string, body: Record<string, unknown>): Promise<string | null> => create(channelId, null, body);
export const createThreadFromMessage = (channelId: string, messageId: string, body: Record<string, unknown>): Promise<string | null> =>
  create(channelId, messageId, body);

async function membership(id: string, user: string | null, method: 'PUT' | 'DELETE'): Promise<boolean> {
  const userId = user ?? me()?.steamId64;
  if (!userId) return false;
  const answer = await threadRequest(`member:${id}:${userId}`, scopeOf(id), `${threadPath(id)}/members/${user === null ? '@me' : encodeURIComponent(user)}`, { method });
  if (!answer) return false;
  if (!answer.outcome.ok) {
    refuseThread(answer.outcome);
    return false;
  }
  const count = (answer.body as { memberCount?: unknown } | null)?.memberCount;
  const memberCount = typeof count === 'number' ? count : (app().threads[id]?.memberCount ?? 0);
  applyThreadMembers(id, method === 'PUT' ? [userId] : [], method === 'DELETE' ? [userId] : [], memberCount);
  return true;
}

export const joinThread = (id: string): Promise<boolean> => membership(id, null, 'PUT');
export const leaveThread = (id: string): Promise<boolean> => membership(id, null, 'DELETE');
export const addMember = (id: string, userId: string): Promise<boolean> => membership(id, userId, 'PUT');
export const removeMember = (id: string, userId: string): Promise<boolean> => membership(id, userId, 'DELETE');

function setMembers(id: string, change: (list: AppState['threadMembers'][string] | undefined) => AppState['threadMembers'][string]): void {
  setThreads((state) => ({ threadMembers: { ...state.threadMembers, [id]: change(state.threadMembers[id]) } }));
}

/** A page of the thread's members; with `after`, merged into the list by user id. */
export async function loadThreadMembers(id: string, after?: string): Promise<void> {
  const key = `members:${id}`;
  if (threadRequestsFull()) return;
  touchMemberList(id);
  const owner = captureSessionOwner();
  setMembers(id, (list) => ({ members: list?.members ?? [], next: list?.next ?? null, loading: true, error: null }));
  const answer = await threadRequest(key, scopeOf(id), `${threadPath(id)}/members${after ? `?after=${encodeURIComponent(after)}` : ''}`);
  const settle = (error: string | null) => setMembers(id, (list) => ({ members: list?.members ?? [], next: list?.next ?? null, loading: false, error }));
  if (!answer) {
    const parentId = app().threads[id]?.parentId;
    if (owner() && (!parentId || parentReadable(parentId)) && !threadRequestRunning(key)) settle(null);
    return;
  }
  if (!answer.outcome.ok) {
    refuseThread(answer.outcome);
    return settle(threadRefusalText(answer.outcome));
  }
  const body = answer.body as { members?: unknown; next?: unknown } | null;
  if (!Array.isArray(body?.members)) {
    setThreads({ threadError: threadUnreadableText() });
    return settle(threadUnreadableText());
  }
  const page = body.members.map((raw) => threadMemberSchema.safeParse(raw)).flatMap((parsed) => (parsed.success ? [parsed.data] : []));
  setMembers(id, (list) => {
    const byUser = new Map<string, Member>((after ? (list?.members ?? []) : []).map((member) => [member.userId, member]));
    for (const member of page) byUser.set(member.userId, member);
    return { members: [...byUser.values()], next: typeof body.next === 'string' ? body.next : null, loading: false, error: null };
  });
}

export async function patchThread(id: string, patch: Record<string, unknown>): Promise<boolean> {
  const answer = await threadRequest(`patch:${id}`, scopeOf(id), threadPath(id), json('PATCH', patch));
  if (!answer) return false;
  if (!answer.outcome.ok) {
    refuseThread(answer.outcome);
    return false;
  }
  const parsed = threadSchema.safeParse((answer.body as { thread?: unknown } | null)?.thread);
  if (!parsed.success) {
    setThreads({ threadError: threadUnreadableText() });
    return false;
  }
  storeThreads([{ thread: parsed.data }]);
  return true;
}

export async function deleteThread(id: string): Promise<boolean> {
  const answer = await threadRequest(`delete:${id}`, scopeOf(id), threadPath(id), { method: 'DELETE' });
  if (!answer) return false;
  if (!answer.outcome.ok) {
    refuseThread(answer.outcome);
    return false;
  }
  removeThread(id);
  return true;
}

export const setThreadNotify = (id: string, level: NotifyLevel): Promise<boolean> => setMuteFor(id, null, level);
