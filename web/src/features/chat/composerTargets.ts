// What the rows hand to the composer below the feed: the message being replied to and the message
// being edited in place, one of each per channel view.
import { create } from 'zustand';

export interface ReplyTarget {
  id: string;
  authorId: string;
  authorName: string;
  authorAvatar: string | null;
  content: string;
  sticker?: string;
  gif?: boolean;
}

interface ComposerTargets {
  reply: { channelId: string; target: ReplyTarget } | null;
  editing: { channelId: string; messageId: string } | null;
}

export const useComposerTargets = create<ComposerTargets>(() => ({ reply: null, editing: null }));

export const replyTo = (channelId: string, target: ReplyTarget): void => useComposerTargets.setState({ reply: { channelId, target }, editing: null });
export const startEditing = (channelId: string, messageId: string): void => useComposerTargets.setState({ editing: { channelId, messageId } });
export const stopEditing = (): void => useComposerTargets.setState({ editing: null });
export const clearReply = (): void => useComposerTargets.setState({ reply: null });
