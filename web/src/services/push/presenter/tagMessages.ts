// Which message each tag shows, newest last, at most 256; a tag without a message is forgotten.
const LIMIT = 256;
const byTag = new Map<string, string>();

export function noteTag(tag: string, messageId: string | undefined): void {
  byTag.delete(tag);
  if (messageId === undefined || messageId === '') return;
  byTag.set(tag, messageId);
  if (byTag.size > LIMIT) byTag.delete(byTag.keys().next().value as string);
}

export function forgetTag(tag: string): void {
  byTag.delete(tag);
}

export function tagsOfMessages(ids: ReadonlySet<string>): string[] {
  return [...byTag].filter(([, messageId]) => ids.has(messageId)).map(([tag]) => tag);
}

export function taggedMessageIds(): string[] {
  return [...byTag.values()];
}

export function clearTags(): void {
  byTag.clear();
}
