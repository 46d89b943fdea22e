// Every frame the page may write to the gateway, with its payload.
import { z } from 'zod';
import { clientId, safeInt, uuidSchema } from './common';
import {
  bulkDeleteBody,
  deleteMessageBody,
  editMessageBody,
  pollCloseBody,
  pollVoteBody,
  reactSetBody,
  reactToggleBody,
  readBody,
  sendMessageBody,
  typingBody,
} from './chat';
import { voiceCallSessionSchema, voiceDmRepeatRequestSchema, voicePageProofSchema, voiceRouteReceiptSchema, voiceSourcePublicationSchema } from './voice';

const frame = <T extends string, P extends z.ZodType>(t: T, d: P) => z.object({ t: z.literal(t), d });
const idOnly = z.object({ id: z.string().min(1).max(64) });
const channelOnly = z.object({ channelId: clientId });

export const wsClientMsg = z.discriminatedUnion('t', [
  frame('hello', z.object({ caps: z.array(z.string()).max(16) })),
  frame('ping', z.object({ at: safeInt(0) })),
  frame('msg:send', sendMessageBody),
  frame('msg:edit', editMessageBody),
  frame('msg:delete', deleteMessageBody),
  frame('msg:bulk-delete', bulkDeleteBody),
  frame('react:set', reactSetBody),
  frame('react:toggle', reactToggleBody),
  frame('poll:vote', pollVoteBody),
  frame('poll:close', pollCloseBody),
  frame('typing', typingBody),
  frame('read', readBody),
  frame('thread:watch', idOnly),
  frame('thread:unwatch', idOnly),
  frame('presence:idle', z.object({ idle: z.boolean() })),
  frame('presence:game', z.object({ games: z.array(z.unknown()).max(16) })),
  frame('presence:check', z.object({ ids: z.array(z.string()).max(100), guildId: z.string().optional() })),
  frame('presence:viewing', z.object({ channelId: clientId.nullable(), guildId: z.string().nullable().optional(), since: z.string().optional() })),
  frame('voice:join', channelOnly.extend({ pageProof: voicePageProofSchema.optional() }).passthrough()),
  frame('voice:leave', channelOnly.extend({ session: voiceCallSessionSchema.optional() })),
  frame('voice:mic', channelOnly.extend({ muted: z.boolean(), deafened: z.boolean(), session: voiceCallSessionSchema.optional() })),
  frame(
    'voice:screen',
    channelOnly.extend({ sharing: z.boolean(), session: voiceCallSessionSchema.optional(), publication: voiceSourcePublicationSchema.optional() }),
  ),
  frame('voice:cam', channelOnly.extend({ cam: z.boolean(), session: voiceCallSessionSchema.optional(), publication: voiceSourcePublicationSchema.optional() })),
  frame('voice:watch', channelOnly.extend({ sharer: z.string().nullable(), share: z.string().max(96).optional() })),
  frame('voice:viewers:sync', channelOnly),
  frame('voice:route-receipt', voiceRouteReceiptSchema),
  frame('call:invitation-sync', z.object({})),
  frame('call:invitation-receipt', z.object({ deliveryId: uuidSchema, intent: z.literal('declined').optional() })),
  frame('call:outgoing-receipt', z.object({ deliveryId: uuidSchema })),
  frame('call:invitation-repeat', voiceDmRepeatRequestSchema),
  frame('call:decline', channelOnly),
  frame('call:ring-again', channelOnly.extend({ userId: z.string() })),
]);
