// Custom emoji of the servers the user looks at.
export interface ExpressionsState {
  emoji: Record<string, unknown[]>;
  emojiMax: Record<string, number>;
}

export const initialExpressionsState = (): ExpressionsState => ({
  emoji: {},
  emojiMax: {},
});
