// Limits and capabilities shared by page and service.
export const WEB_CLIENT_CAPABILITIES = ['threads', 'share-viewers', 'notify-defaults'] as const;

export const THREAD_LIMITS = {
  activePerGuild: 1000,
  activePerChannel: 500,
  createPerMinute: 5,
  createPerDay: 30,
  members: 1000,
  invitesPerMinute: 20,
  editsPerMinute: 10,
  membershipPerMinute: 20,
  name: 100,
  slowmode: 21_600,
  page: 25,
  myThreads: 200,
  reconcileBatch: 256,
  sweepBatch: 500,
  sweepIntervalMs: 300_000,
  activityWindowMs: 30_000,
} as const;

export const ДЛИНА_ПАРОЛЯ = { от: 8, до: 200 } as const;
export const TOTP_CODE_DIGITS = 6;
export const RECOVERY_CODE_DIGITS = 12;
export const RECOVERY_CODE_DIGITS_LEGACY = 8;
export const LEGAL_VERSION = '2026-09-27';
