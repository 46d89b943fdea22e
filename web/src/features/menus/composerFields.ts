// What a composer tells the text menu about its field: the formatting kinds it offers (each with
// its keys) and its emoji button, so that the menu can offer them too.
export interface FormattingKind {
  label: string;
  keys?: string;
  apply: () => void;
}

export interface ComposerField {
  formatting?: readonly FormattingKind[];
  emojiButton?: () => HTMLButtonElement | null;
  emojiKeys?: string;
}

const fields = new WeakMap<HTMLTextAreaElement | HTMLInputElement, ComposerField>();

/** Registered by a composer for its field; the returned function takes it back. */
export function registerComposerField(field: HTMLTextAreaElement | HTMLInputElement, about: ComposerField): () => void {
  fields.set(field, about);
  return () => {
    if (fields.get(field) === about) fields.delete(field);
  };
}

export const composerFieldOf = (field: HTMLTextAreaElement | HTMLInputElement): ComposerField | null => fields.get(field) ?? null;
