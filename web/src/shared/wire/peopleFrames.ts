// The gateway frames about people: presence, friends, profiles, notes and the conversations list.
import { z } from 'zod';
import { frame, frameCount, frameId, frameIds, noFields, slim } from './frameParts';

const personId = z.string().min(1).max(64);
const presenceRecord = frame({ userId: frameId, online: slim(z.boolean()), idle: slim(z.boolean()) });

export const activeSeenFrameSchema = frame({ userId: personId, visible: slim(z.boolean()) });
/** A profile changed: the payload is the person's id. */
export const profileChangedFrameSchema = personId;
export const friendNoticeFrameSchema = frame({
  from: frame({ steamId64: slim(z.string()), id: slim(z.string()), name: z.string().min(1), avatar: slim(z.string()) }),
});
export const userNoteFrameSchema = frame({ userId: personId, note: z.string() });
export const presenceFrameSchema = presenceRecord;
export const presenceCheckFrameSchema = frame({ offline: frameIds });
export const presenceSnapshotFrameSchema = frame({ users: z.array(presenceRecord) });
export const friendsSyncFrameSchema = frame({
  delta: frame({ incomingTotal: slim(frameCount), incomingTotalT: slim(frameCount), remove: slim(z.array(frame({ id: frameId }))) }),
});
export const friendNicknameFrameSchema = frame({ userId: frameId, nickname: slim(z.string()) });
const look = slim(z.string());
export const userUpdateFrameSchema = frame({
  userId: frameId,
  name: z.string().optional(),
  avatar: z.string().nullable().optional(),
  frame: look,
  nameplate: look,
  nameStyle: look,
  badge: look,
});
export const dmLeftFrameSchema = frame({ id: frameId, userId: frameId, createdBy: slim(frameId) });
export const dmOwnerFrameSchema = frame({ id: frameId, createdBy: frameId });
export const dmGoneFrameSchema = frame({ id: frameId });
export const dmOrderFrameSchema = frame({ order: frameIds });
export const dmPinsFrameSchema = frame({ pins: frameIds });
export const peopleSyncFrameSchema = noFields;
