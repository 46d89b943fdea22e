// The gateway frames of voice rooms and calls: rosters, activity, invitations, moves, viewers,
// refusals, entry acknowledgements, sounds and the older ring protocol.
import { z } from 'zod';
import { uuidSchema } from './common';
import { voiceProjectionCutSchema } from './voice';
import { frame, frameCount, frameId, frameIds, noFields, slim } from './frameParts';
import { VOICE_ROSTER_MAX } from '../limits';

const rows = z.array(z.unknown());
const session = z.unknown().optional();

const voiceFlag = slim(z.boolean());
const voiceFlags = { muted: voiceFlag, deafened: voiceFlag, sharing: voiceFlag, cam: voiceFlag, srvMuted: voiceFlag, srvDeafened: voiceFlag };
// A roster row names its person; a flag is true, false or left out, never another type.
const voiceRow = frame({ id: frameId, name: slim(z.string()), avatar: slim(z.string()), ...voiceFlags });
const voiceDelta = frame({ id: frameId, ...voiceFlags });
export const voiceStateFrameSchema = frame({
  channelId: frameId,
  users: slim(z.array(voiceRow).max(VOICE_ROSTER_MAX)),
  upd: slim(z.array(voiceDelta).max(VOICE_ROSTER_MAX)),
  authority: voiceProjectionCutSchema.optional(),
});
export const voiceActivityFrameSchema = frame({
  states: frame({}),
  channelGuild: slim(frame({})),
  channelName: slim(frame({})),
  dmSnapshot: slim(z.boolean()),
});
export const voiceInviteFrameSchema = frame({ from: frame({ id: slim(frameId), name: slim(z.string()), avatar: slim(z.string()) }) });
export const voiceMoveFrameSchema = frame({ channelId: frameId, from: frameId, channelName: slim(z.string()), by: slim(z.string()) });
export const voiceViewersFrameSchema = frame({
  channelId: frameId,
  sharer: slim(z.string()),
  viewer: slim(z.string()),
  snapshot: slim(z.boolean()),
  replace: slim(z.boolean()),
  // A replacement with a bad epoch or revision still applies, without them.
  epoch: z.unknown().optional(),
  revision: z.unknown().optional(),
});
export const voiceViewerFrameSchema = frame({ channelId: frameId, viewer: frameId, sharer: slim(z.string()), on: slim(z.boolean()) });
export const voiceLoadFrameSchema = frame({ heavy: z.boolean() });
export const voiceSessionFrameSchema = frame({ channelId: frameId, session });
export const voiceKickedFrameSchema = frame({ channelId: frameId, channelName: slim(z.string()), reason: slim(z.string()), session });
export const voiceRefusedFrameSchema = frame({ channelId: frameId, reason: slim(z.string()), limit: slim(frameCount), retryAfterMs: slim(frameCount), session });
export const sourceRefusedFrameSchema = frame({ channelId: frameId, reason: z.string(), users: slim(rows), session, publication: z.unknown().optional() });
export const voiceEntryAckFrameSchema = frame({ ch: frameId, r: uuidSchema, custom: z.boolean() });
export const soundsUpdateFrameSchema = frame({ ch: frameId });

const caller = frame({ id: frameId, name: slim(z.string()), avatar: slim(z.string()) });
export const callRingFrameSchema = frame({ channelId: frameId, callId: slim(z.string()), ringAt: slim(frameCount), from: caller });
export const callRingCancelFrameSchema = frame({ channelId: frameId, ringAt: slim(frameCount) });
export const callRingEndedFrameSchema = frame({ channelId: frameId, userId: frameId });
export const callRingSentFrameSchema = frame({ channelId: frameId, userIds: frameIds, всё: slim(z.boolean()) });
export const callRingHeldFrameSchema = frame({ channelId: slim(frameId), userId: slim(frameId), retryAfterMs: slim(frameCount) });
export const callRingMissedFrameSchema = frame({ channelId: frameId, from: slim(frame({ id: slim(z.string()), name: slim(z.string()) })) });
export const callChannelFrameSchema = frame({ channelId: frameId });
export const callDropFrameSchema = frame({ channelId: frameId, dm: slim(z.boolean()), minutes: slim(frameCount), session });
export const callWakeFrameSchema = noFields;
