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
export const LEGAL_VERSION_PREVIOUS = '2026-09-01';

const MIB = 1024 * 1024;
const KIB = 1024;

export const SOUNDBOARD_LIMITS = {
  nameMin: 2,
  nameMax: 32,
  fileBytes: 512 * KIB,
  sourceBytes: 16 * MIB,
  playMaxMs: 5200,
  playMinMs: 200,
  sourceMaxMs: 600_000,
} as const;

export const JOIN_LIMITS = {
  rules: 16,
  rule: 300,
  questions: 5,
  prompt: 300,
  shortAnswer: 150,
  paragraphAnswer: 1000,
  choices: 10,
  choice: 80,
  onboardingQuestions: 8,
  onboardingOptions: 12,
  rolesPerOption: 5,
  optionLabel: 50,
  reason: 300,
  vanityMin: 3,
  vanityMax: 25,
} as const;

export const CUSTOM_STATUS_MAX = 128;
export const SLOWMODE_MAX = 21_600;
export const VOICE_LIMIT_MAX = 30;
/** The most people one voice roster frame may list. */
export const VOICE_ROSTER_MAX = 500;
export const ЧУЖИХ_ЭМОДЗИ_ПРЕДЕЛ = 50;
export const ВОЛНА_ТОЧЕК_ПРЕДЕЛ = 256;
export const ВОЛНА_ЗНАКОВ_ПРЕДЕЛ = 344;
export const ГОЛОСОВОЕ_ПРЕДЕЛ_С = 1200;
export const ГОЛОСОВОЕ_БАЙТ_ПРЕДЕЛ = 16 * MIB;
export const ДЛИТЕЛЬНОСТЬ_ПРЕДЕЛ_С = 86_400;
export const TEMPLATE_MAX_CHANNELS = 20;
export const TEMPLATE_MAX_CATEGORIES = 6;
