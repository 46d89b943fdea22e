// A minimal RFC 6455 server side over node:http's 'upgrade': text messages, close, ping and pong.
// A peer that breaks the protocol gets the close code the protocol names for it; nothing it sends
// can end the process.
import { createHash } from 'node:crypto';
import { createByteQueue } from './byteQueue.js';

const GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';
// The largest message accepted, after its fragments are joined: far above what the page ever
// writes (a message of the longest text with its attachments is some tens of KiB), far below what
// would let one peer hold the process's memory.
export const MESSAGE_MAX = 1 << 20;
// The most frames one message may span, its fragments and the control frames between them: each
// costs memory whatever its length, so a flood of empty fragments must end too.
export const MESSAGE_FRAMES_MAX = 1024;
// How long a closed socket waits for its peer to hang up before it is dropped.
const LINGER_MS = 1000;

const OPCODE = { continuation: 0x0, text: 0x1, binary: 0x2, close: 0x8, ping: 0x9, pong: 0xa };

function frame(opcode, payload) {
  const length = payload.length;
  const head = length < 126 ? Buffer.alloc(2) : length < 65536 ? Buffer.alloc(4) : Buffer.alloc(10);
  head[0] = 0x80 | opcode;
  if (length < 126) head[1] = length;
  else if (length < 65536) {
    head[1] = 126;
    head.writeUInt16BE(length, 2);
  } else {
    head[1] = 127;
    head.writeBigUInt64BE(BigInt(length), 2);
  }
  return Buffer.concat([head, payload]);
}

/** The frame header at the front of the queue, or null while it has not fully arrived. */
function readHeader(queue) {
  if (queue.length < 2) return null;
  const [first, second] = queue.peek(2);
  const short = second & 0x7f;
  const masked = (second & 0x80) !== 0;
  const lengthBytes = short === 126 ? 2 : short === 127 ? 8 : 0;
  const size = 2 + lengthBytes + (masked ? 4 : 0);
  if (queue.length < size) return null;
  const bytes = queue.peek(size);
  const length = short === 126 ? bytes.readUInt16BE(2) : short === 127 ? Number(bytes.readBigUInt64BE(2)) : short;
  return {
    fin: (first & 0x80) !== 0,
    reserved: first & 0x70,
    opcode: first & 0x0f,
    masked,
    length,
    size,
    mask: masked ? Buffer.from(bytes.subarray(size - 4, size)) : null,
  };
}

/** Why the protocol refuses this frame header: [close code, reason], or null when it is sound. */
function headerFault(header, fragmented) {
  const { opcode, fin, length } = header;
  if (header.reserved !== 0) return [1002, 'reserved bits'];
  if (!header.masked) return [1002, 'unmasked frame'];
  if (opcode >= OPCODE.close) {
    if (opcode > OPCODE.pong) return [1002, 'unknown opcode'];
    if (!fin || length > 125) return [1002, 'bad control frame'];
    return null;
  }
  if (opcode > OPCODE.binary) return [1002, 'unknown opcode'];
  if (opcode === OPCODE.continuation && !fragmented) return [1002, 'nothing to continue'];
  if (opcode !== OPCODE.continuation && fragmented) return [1002, 'expected a continuation'];
  return null;
}

/** Completes the handshake and returns a small socket object, or null when the request is not one. */
export function acceptWebSocket(req, socket, head, { protocol } = {}) {
  const key = req.headers['sec-websocket-key'];
  if (req.headers.upgrade?.toLowerCase() !== 'websocket' || typeof key !== 'string') {
    socket.end('HTTP/1.1 400 Bad Request\r\n\r\n');
    return null;
  }
  const accept = createHash('sha1').update(key + GUID).digest('base64');
  const lines = ['HTTP/1.1 101 Switching Protocols', 'Upgrade: websocket', 'Connection: Upgrade', `Sec-WebSocket-Accept: ${accept}`];
  if (protocol) lines.push(`Sec-WebSocket-Protocol: ${protocol}`);
  socket.write(`${lines.join('\r\n')}\r\n\r\n`);
  socket.setNoDelay(true);

  const listeners = { message: [], close: [] };
  const queue = createByteQueue();
  const utf8 = new TextDecoder('utf-8', { fatal: true });
  let message = null;
  let open = true;

  function emit(event, value) {
    for (const listener of listeners[event]) {
      try {
        listener(value);
      } catch (error) {
        // A fault in handling one connection ends that connection, never the process.
        console.error('stand-service: gateway handler failed:', error);
        if (event === 'message') ws.close(1011, 'internal error');
      }
    }
  }

  function finish(code) {
    open = false;
    socket.end();
    setTimeout(() => socket.destroy(), LINGER_MS).unref();
    emit('close', code);
  }

  const ws = {
    get open() {
      return open;
    },
    send(text) {
      if (open) socket.write(frame(OPCODE.text, Buffer.from(text, 'utf8')));
    },
    close(code = 1000, reason = '') {
      if (!open) return;
      const body = Buffer.alloc(2 + Buffer.byteLength(reason));
      body.writeUInt16BE(code, 0);
      body.write(reason, 2);
      socket.write(frame(OPCODE.close, body));
      finish(code);
    },
    /** A network drop: no close frame at all. */
    destroy() {
      if (!open) return;
      open = false;
      socket.destroy();
      emit('close', 1006);
    },
    on(event, listener) {
      listeners[event].push(listener);
    },
  };

  function onFrame(header, payload) {
    switch (header.opcode) {
      case OPCODE.close:
        socket.write(frame(OPCODE.close, payload.subarray(0, 2)));
        finish(payload.length >= 2 ? payload.readUInt16BE(0) : 1005);
        return;
      case OPCODE.ping:
        socket.write(frame(OPCODE.pong, payload));
        return;
      case OPCODE.pong:
        return;
      case OPCODE.continuation:
        break;
      default:
        message = { binary: header.opcode === OPCODE.binary, parts: [], length: 0, frames: 0 };
    }
    if (payload.length > 0) message.parts.push(payload);
    message.length += payload.length;
    if (!header.fin) return;
    const { binary, parts, length } = message;
    message = null;
    if (binary) return ws.close(1003, 'text only');
    let text;
    try {
      text = utf8.decode(parts.length === 1 ? parts[0] : Buffer.concat(parts, length));
    } catch {
      return ws.close(1007, 'invalid utf-8');
    }
    emit('message', text);
  }

  function drain() {
    while (open) {
      const header = readHeader(queue);
      if (!header) return;
      const fault = headerFault(header, message !== null);
      if (fault) return ws.close(...fault);
      if (header.length > MESSAGE_MAX - (message?.length ?? 0)) return ws.close(1009, 'message too big');
      if (queue.length < header.size + header.length) return;
      if (message && (message.frames += 1) >= MESSAGE_FRAMES_MAX) return ws.close(1009, 'too many fragments');
      queue.take(header.size);
      // The payload's bytes are read once, so they are unmasked where they lie.
      const payload = header.length > 0 ? queue.take(header.length) : Buffer.alloc(0);
      for (let i = 0; i < payload.length; i += 1) payload[i] ^= header.mask[i & 3];
      onFrame(header, payload);
    }
  }

  function onData(chunk) {
    if (!open) return;
    queue.push(chunk);
    try {
      drain();
    } catch (error) {
      console.error('stand-service: gateway frame reading failed:', error);
      ws.close(1011, 'internal error');
    }
  }

  socket.on('data', onData);
  // Bytes that came with the handshake are read once the caller has registered its listeners.
  if (head?.length) queueMicrotask(() => onData(head));
  const gone = () => {
    if (!open) return;
    open = false;
    emit('close', 1006);
  };
  socket.on('close', gone);
  socket.on('error', gone);
  return ws;
}
