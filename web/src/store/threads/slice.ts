// Threads: their records, lists per parent channel, members, unread counts and the side panel.
export interface ThreadRecord {
  id: string;
  parentId: string;
  guildId: string;
  name: string;
  kind?: string;
  archived?: boolean;
  joined?: boolean;
  memberCount?: number;
  messageCount?: number;
  lastMessageId?: string | null;
  lastAuthorId?: string | null;
  lastAuthorName?: string | null;
  lastMessageAt?: string | null;
  archiveAt?: string | null;
  locked?: boolean;
  createdAt?: string;
  [field: string]: unknown;
}

export interface ThreadsState {
  threads: Record<string, ThreadRecord>;
  myThreads: string[];
  threadUnread: Record<string, number>;
  threadMentioned: Record<string, boolean>;
  веткаСправа: string | null;
  threadParentId: string | null;
  threadError: string | null;
  threadsByParent: Record<string, Partial<Record<'active' | 'archived', { ids: string[]; next: string | null; loading: boolean; error: string | null }>>>;
  threadMembers: Record<string, { members: { threadId: string; userId: string; joinedAt: string; addedBy: string | null }[]; next: string | null; loading: boolean; error: string | null }>;
  threadBrowser: { parentId: string; anchor?: unknown } | null;
  threadCreate: { parentId: string; messageId?: string } | null;
}

export const initialThreadsState = (): ThreadsState => ({
  threads: {},
  myThreads: [],
  threadUnread: {},
  threadMentioned: {},
  веткаСправа: null,
  threadParentId: null,
  threadError: null,
  threadsByParent: {},
  threadMembers: {},
  threadBrowser: null,
  threadCreate: null,
});
