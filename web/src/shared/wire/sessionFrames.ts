// The gateway frames of the session, the service's notices and the user's expressions: level,
// ceilings, settings, the ping's echo, notices, support, staff alerts, emoji, stickers and GIFs.
import { z } from 'zod';
import { frame, frameCount, frameId, frameTime, slim } from './frameParts';

export const meLevelFrameSchema = frame({ level: z.enum(['подписка', 'все']), levelUntil: frameTime.nullable() });
// Each entry is read, and a refused one reported, by the limits table itself.
export const ceilingsUpdateFrameSchema = z.array(z.unknown());
export const capabilitiesUpdateFrameSchema = z.array(z.unknown());
export const meCeilingsFrameSchema = frame({ ceilings: slim(frame({})) });
export const settingsFrameSchema = frame({});
export const pongFrameSchema = frame({ at: frameCount });

// The console reads each entry itself: a non-text line is dropped, a bad counter reads as 0.
export const defenceAlarmFrameSchema = frame({ строки: z.array(z.unknown()) });
export const adminAttentionFrameSchema = frame({
  reports: z.unknown().optional(),
  support: z.unknown().optional(),
  appeals: z.unknown().optional(),
  alert: slim(z.boolean()),
  kind: slim(z.string()),
  itemId: slim(z.string()),
});
export const noticeFrameSchema = frame({ id: frameId });
export const noticeReadFrameSchema = frame({ id: slim(frameId), список: slim(z.array(frame({ id: frameId }))) });
export const supportUpdateFrameSchema = frame({ kind: slim(z.string()) });

export const guildAssetsFrameSchema = frame({ guildId: frameId });
