// A session's device binding id toward the sibling music service: the same for the session,
// unknown to any other.
import { createHash } from 'node:crypto';

export const deviceOf = (session) => createHash('sha256').update(`device:${session.token}`).digest('base64url');
