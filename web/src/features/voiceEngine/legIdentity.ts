/** The person behind a leg: the page, audio ("~a") and video ("~v") legs share it. */
export const baseIdentity = (identity: string): string => identity.replace(/~[av]$/, '');
