// The message frames of the service's gateway: messages, refusals, typing, pins, polls, reactions,
// resumes, read marks and mutes.
import { z } from 'zod';
import { botPrivateReplySchema } from './bots';
import { incomingMessageSchema, linkPreviewSchema, messageSchema } from './chat';
import { frame, frameCount, frameCursor, frameId, frameIds, frameTime, noFields, slim } from './frameParts';

// A new message may come in its short form; the record's own schema picks which.
const incomingMessage = z.unknown().transform((value, context) => {
  const checked = incomingMessageSchema.safeParse(value);
  if (checked.success) return checked.data as z.output<typeof messageSchema>;
  context.issues.push({ code: 'custom', message: 'not a message record', input: value });
  return z.NEVER;
});

export const msgNewFrameSchema = frame({
  message: incomingMessage,
  nonce: slim(frameId),
  channelName: slim(z.string()),
  guildId: slim(frameId),
  nsfw: slim(z.boolean()),
});
export const msgEditFrameSchema = frame({ message: messageSchema });
export const msgDeleteFrameSchema = frame({ channelId: frameId, id: frameId });
export const msgBulkDeleteFrameSchema = frame({ channelId: frameId, ids: frameIds, удалено: slim(frameCount), пропущены: slim(frameCount) });
export const msgPreviewFrameSchema = frame({ channelId: frameId, messageId: frameId, preview: linkPreviewSchema, sourceDigest: z.string().regex(/^[0-9a-f]{64}$/).optional() });
export const sendRefusedFrameSchema = frame({
  channelId: slim(frameId),
  guildId: slim(frameId),
  nonce: slim(frameId),
  reason: slim(z.string()),
  error: slim(z.string()),
  message: slim(z.string()),
  retryAfterMs: slim(frameCount),
  until: slim(z.union([frameTime, frameCount])),
  places: slim(frameCount),
  max: slim(frameCount),
  всего: slim(z.boolean()),
});
export const rateFrameSchema = frame({ retryAfterMs: slim(frameCount), dropped: slim(z.string()), nonce: slim(frameId) });
export const typingFrameSchema = frame({ channelId: frameId, user: frame({ id: frameId, name: z.string() }) });
export const pinsUpdateFrameSchema = frame({ channelId: frameId, ids: frameIds, jrev: slim(frameCursor) });
export const reactUpdateFrameSchema = frame({ channelId: slim(frameId), messageId: slim(frameId), jrev: slim(frameCursor), gone: slim(z.boolean()) });
export const reactRefusedFrameSchema = frame({ channelId: slim(frameId), messageId: slim(frameId), reason: slim(z.string()), gone: slim(z.boolean()) });
export const resumeDeltaFrameSchema = frame({
  channelId: frameId,
  rev: slim(frameCursor),
  reactions: slim(z.array(z.unknown())),
  pinIds: slim(frameIds),
  threads: slim(z.array(z.unknown())),
});
export const resumeStaleFrameSchema = frame({ channelId: frameId });
export const readFrameSchema = frame({ channelId: frameId, at: slim(frameTime), tab: slim(z.string().max(16)) });
export const readGuildFrameSchema = frame({ channelIds: frameIds, at: slim(frameTime) });
export const muteSetFrameSchema = frame({ targetId: frameId, until: slim(frameTime), level: z.unknown().optional() });
export const muteClearFrameSchema = frame({ targetId: frameId });
export const botPrivateFrameSchema = frame({ guildId: frameId, reply: botPrivateReplySchema });
export const emptyFrameSchema = noFields;
