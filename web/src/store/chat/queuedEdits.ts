// Edits made while the link is down wait in the connection's queue and in the stored outbox, so a
// reload does not lose them; each goes out once, the latest text of a message only.
import type { GatewayFrame } from '../../services/gateway/frame';
import { gatewayConnection } from '../core/connection';
import { forgetEdit, keepEdit, queuedEdits, type QueuedEdit } from './outboxStorage';

// Message id -> its edit frame in the connection's queue.
const inQueue = new Map<string, GatewayFrame>();

const editFrame = (edit: QueuedEdit): GatewayFrame => ({ t: 'msg:edit', d: edit.attachments ? { ...edit } : { id: edit.id, content: edit.content } });

/** False when the edit neither left nor waits in the connection's queue, so nothing would carry it. */
export function sendEdit(edit: QueuedEdit): boolean {
  const connection = gatewayConnection();
  const frame = editFrame(edit);
  if (!connection) return false;
  if (connection.send(frame)) {
    inQueue.delete(edit.id);
    forgetEdit(edit.id);
    return true;
  }
  if (!connection.isQueued(frame)) return false;
  const earlier = inQueue.get(edit.id);
  if (earlier) connection.отозвать((queued) => queued === earlier);
  inQueue.set(edit.id, frame);
  keepEdit(edit);
  return true;
}

/** The link is up: a queued edit went out with the open; one kept over a reload goes now. */
export function sendQueuedEdits(): void {
  const connection = gatewayConnection();
  if (!connection) return;
  for (const edit of queuedEdits()) {
    const frame = inQueue.get(edit.id);
    if (frame && connection.isQueued(frame)) continue;
    inQueue.delete(edit.id);
    if (frame) forgetEdit(edit.id);
    else sendEdit(edit);
  }
}

export function resetQueuedEdits(): void {
  inQueue.clear();
}
