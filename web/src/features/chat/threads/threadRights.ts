// What the user may do with the threads of a channel: the member's permissions in the parent
// channel (its own entry, else the server's), the owner of the server holding them all.
import { ALL_PERMISSIONS } from '../../../shared/permissionBits';
import * as store from '../../../store';
import type { ThreadRecord } from '../../../store/threads';

export interface ThreadRights {
  createPublic: boolean;
  createPrivate: boolean;
  manage: boolean;
  /** May write in the thread as it is now. */
  write: boolean;
  /** Owner of the thread or a manager. */
  edit: boolean;
}

export function useParentMask(parentId: string | null): number {
  return store.useApp((state) => {
    if (!parentId || !state.guild) return 0;
    if (state.guild.me?.owner) return ALL_PERMISSIONS;
    return state.guild.channelPerms?.[parentId] ?? state.guild.me?.permissions ?? 0;
  });
}

export function threadRights(mask: number, thread: ThreadRecord | undefined, userId: string | undefined): ThreadRights {
  const create = store.canCreateThreads(mask);
  const manage = store.canManageThreads(mask);
  return {
    createPublic: create.public,
    createPrivate: create.private,
    manage,
    write: store.canPostInThread(mask, thread?.locked === true),
    edit: manage || (thread !== undefined && userId !== undefined && thread.ownerId === userId),
  };
}

export const isArchived = (thread: ThreadRecord, now = Date.now()): boolean => thread.archived === true || (typeof thread.archiveAt === 'string' && Date.parse(thread.archiveAt) <= now);
