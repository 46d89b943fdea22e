// A badge tip and an ordinary tooltip never show together: whichever opens dismisses the other.
type Kind = 'значок' | 'подсказка';
const dismissers = new Map<Kind, () => void>();

export function claimTip(kind: Kind, dismiss: () => void): void {
  for (const [other, close] of dismissers) if (other !== kind) close();
  dismissers.set(kind, dismiss);
}

export function releaseTip(kind: Kind, dismiss: () => void): void {
  if (dismissers.get(kind) === dismiss) dismissers.delete(kind);
}
