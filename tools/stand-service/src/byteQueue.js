// Bytes received in chunks, read from the front. Chunks are kept as they came and joined once per
// read, so a frame that arrives in many pieces costs its length, not its length times the pieces.
export function createByteQueue() {
  let chunks = [];
  let first = 0;
  let length = 0;

  function dropRead() {
    // Forget read chunks now and then rather than shifting the array on every read.
    if (first > 64 && first * 2 > chunks.length) {
      chunks = chunks.slice(first);
      first = 0;
    }
  }

  return {
    get length() {
      return length;
    },
    push(chunk) {
      if (chunk.length === 0) return;
      chunks.push(chunk);
      length += chunk.length;
    },
    /** The first `count` bytes (at most `length`) without removing them; meant for short headers. */
    peek(count) {
      const head = chunks[first];
      if (head.length >= count) return head.subarray(0, count);
      const parts = [];
      let gathered = 0;
      for (let at = first; at < chunks.length && gathered < count; at += 1) {
        parts.push(chunks[at]);
        gathered += chunks[at].length;
      }
      return Buffer.concat(parts, gathered).subarray(0, count);
    },
    /** Removes and returns the first `count` bytes (at most `length`). */
    take(count) {
      const parts = [];
      let left = count;
      while (left > 0) {
        const head = chunks[first];
        if (head.length <= left) {
          parts.push(head);
          chunks[first] = undefined;
          first += 1;
          left -= head.length;
        } else {
          parts.push(head.subarray(0, left));
          chunks[first] = head.subarray(left);
          left = 0;
        }
      }
      length -= count;
      dropRead();
      return parts.length === 1 ? parts[0] : Buffer.concat(parts, count);
    },
  };
}
