// The frames the page writes to the gateway, as far as the stand-in reads them. Every frame is
// checked here before any of its fields is read; frame types the stand-in does not act on only
// need a sound envelope. The chat frames are strict: a key the page never sends (a ready-made
// `sticker`, say) makes the frame unreadable instead of riding along into the stored message.
import { createRequire } from 'node:module';
import { z } from 'zod';

const require = createRequire(import.meta.url);
// The page's own attachment record: an upload of the service, its known fields only.
const { attachmentSchema } = require('../web-shared/wire/chat.js');

const clientId = z.string().min(1).max(64);
// A regional call's session as the page names it: its connection and its page leg's sid.
const callSession = z.strictObject({
  connection: z.strictObject({ region: z.enum(['msk', 'fi']), generation: z.uuid(), revision: z.string().regex(/^[1-9]\d{0,18}$/) }),
  participantSid: z.string().regex(/^PA_[A-Za-z0-9_-]{1,100}$/),
});

const envelope = z.object({ t: z.string().min(1).max(64), d: z.unknown().optional() });

const payloads = {
  ping: z.looseObject({ at: z.number().int().min(0).max(Number.MAX_SAFE_INTEGER) }),
  'msg:send': z.strictObject({
    channelId: clientId,
    // Lengths are the person's ceilings, refused by the gateway with the limit in force.
    content: z.string().default(''),
    attachments: z.array(attachmentSchema).optional(),
    nonce: clientId.optional(),
    retry: z.literal(true).optional(),
    replyTo: clientId.optional(),
    forwardedFromId: clientId.optional(),
    comment: z.string().optional(),
    mentions: z.array(clientId).max(100).optional(),
    stickerId: clientId.optional(),
    profileShareId: z.string().regex(/^(?:\d{17}|u[a-z0-9]{16,40})$/).optional(),
    // A profile share names no attachment.
    attachment: z.null().optional(),
    poll: z
      .looseObject({
        question: z.string().trim().min(1).max(200),
        options: z.array(z.string().trim().min(1).max(80)).min(2).max(100),
        multi: z.boolean().default(false),
        minutes: z.number().int().min(0).max(43_200).default(0),
      })
      .optional(),
    gif: z.looseObject({ provider: z.literal('klipy'), slug: z.string().max(160), mp4: z.string().max(600), webp: z.string().max(600), jpg: z.string().max(600), width: z.number(), height: z.number() }).optional(),
  }),
  'msg:edit': z.strictObject({
    id: clientId,
    content: z.string(),
    attachments: z.array(attachmentSchema).optional(),
  }),
  'msg:delete': z.strictObject({ id: clientId }),
  'poll:vote': z.looseObject({ messageId: clientId, options: z.array(z.number().int().min(0).max(99)).max(100) }),
  'poll:close': z.looseObject({ messageId: clientId }),
  typing: z.looseObject({ channelId: clientId }),
  'voice:join': z.looseObject({
    channelId: clientId,
    muted: z.boolean().optional(),
    deafened: z.boolean().optional(),
    entryCue: z.string().max(64).optional(),
    session: callSession.optional(),
    pageProof: z.string().regex(/^[0-9a-f]{64}$/).optional(),
  }),
  'voice:leave': z.looseObject({ channelId: clientId, session: callSession.optional() }),
  'voice:mic': z.looseObject({ channelId: clientId, muted: z.boolean(), deafened: z.boolean(), session: callSession.optional() }),
  'voice:route-receipt': z.strictObject({ receipt: z.uuid(), intent: z.literal('declined').optional() }),
  'voice:screen': z.looseObject({ channelId: clientId, sharing: z.boolean(), session: callSession.optional() }),
  'voice:watch': z.looseObject({ channelId: clientId, sharer: clientId.nullable(), share: z.string().max(96).optional() }),
  'voice:viewers:sync': z.looseObject({ channelId: clientId }),
  'call:decline': z.looseObject({ channelId: clientId }),
  'call:ring-again': z.looseObject({ channelId: clientId, userId: clientId }),
};

/** The frame of a text message, or null when it is not one the gateway can read. */
export function readFrame(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  const frame = envelope.safeParse(value);
  if (!frame.success) return null;
  const payload = payloads[frame.data.t];
  if (!payload) return frame.data;
  const d = payload.safeParse(frame.data.d);
  return d.success ? { t: frame.data.t, d: d.data } : null;
}
