// A bot's authorization link clicked in a message opens the consent dialog in place of a page: the
// screen that shows the dialog registers here while it can, and says whether it took the link.
type Opener = (address: string) => boolean;

let opener: Opener | null = null;

export function setBotLinkOpener(next: Opener): () => void {
  opener = next;
  return () => {
    if (opener === next) opener = null;
  };
}

/** True when the address was a bot link and its dialog opens; false leaves the link to the browser. */
export const openBotLinkInApp = (address: string): boolean => opener?.(address) ?? false;
