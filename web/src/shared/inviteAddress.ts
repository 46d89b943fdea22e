// The absolute address of an invite link on the page's own origin.
export const inviteAddress = (code: string): string => `${location.origin}/invite/${encodeURIComponent(code)}`;
