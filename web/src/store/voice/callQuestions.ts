// The questions a join may ask first: moving to a conversation of another place, and entering one
// with people the user ignores. The frame asks them with its dialog; a page without one goes on.

export interface CallQuestions {
  /** "Перейти в другой разговор?": whether to go, and whether "do not ask again" was ticked. */
  switchCall(message: string): Promise<{ go: boolean; askAgain: boolean }>;
  /** "Войти в разговор?" beside people the user ignores. */
  enterBesideIgnored(message: string): Promise<boolean>;
}

let asker: CallQuestions | null = null;

/** Registers the dialog; the returned call unregisters it unless it was replaced meanwhile. */
export function provideCallQuestions(next: CallQuestions): () => void {
  asker = next;
  return () => {
    if (asker === next) asker = null;
  };
}

export const callQuestions = (): CallQuestions | null => asker;
