// Bounds of guild events: texts, covers, calendars and the times that end or remind of them.
const MIB = 1024 * 1024;
const KIB = 1024;

export const GUILD_EVENT_LIMITS = {
  scheduled: 100,
  name: 100,
  description: 1000,
  location: 100,
  coverBytes: 8 * MIB,
  coverRecommendedWidth: 800,
  coverRecommendedHeight: 320,
  calendarBytes: 32 * KIB,
  reminderMs: 900_000,
  notificationRepeatMs: 900_000,
  unstartedMs: 3_600_000,
  emptyEndMs: 600_000,
  idleEndMs: 3_600_000,
  interestedPage: 100,
  tickMs: 30_000,
} as const;
