// Bounds of chat records that schemas and helpers share.
export const ВЛОЖЕНИЙ_ПРЕДЕЛ = 20;
export const REACTION_REQUEST_TTL_MS = 60_000;
