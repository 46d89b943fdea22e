// The audio worklet scope lacks the text codecs and the random-value source the engine's glue
// needs while it loads. They are installed only there, and only when missing: a window or a worker
// keeps its own cryptographic source untouched.

interface ShimScope {
  AudioWorkletGlobalScope?: unknown;
  TextDecoder?: unknown;
  TextEncoder?: unknown;
  crypto?: { getRandomValues?: unknown };
}

class Utf8Encoder {
  readonly encoding = 'utf-8';
  encode(text = ''): Uint8Array {
    const bytes: number[] = [];
    for (const ch of text) {
      const c = ch.codePointAt(0) as number;
      if (c < 0x80) bytes.push(c);
      else if (c < 0x800) bytes.push(0xc0 | (c >> 6), 0x80 | (c & 63));
      else if (c < 0x10000) bytes.push(0xe0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
      else bytes.push(0xf0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
    }
    return Uint8Array.from(bytes);
  }
}

class Utf8Decoder {
  readonly encoding = 'utf-8';
  decode(input?: ArrayBufferView | ArrayBuffer): string {
    if (!input) return '';
    const bytes =
      input instanceof ArrayBuffer ? new Uint8Array(input) : new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
    let out = '';
    for (let i = 0; i < bytes.length; ) {
      const b = bytes[i];
      const extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
      let c = extra === 0 ? b : b & (0x3f >> extra);
      for (let k = 1; k <= extra; k += 1) c = (c << 6) | ((bytes[i + k] ?? 0) & 63);
      out += String.fromCodePoint(c > 0x10ffff ? 0xfffd : c);
      i += extra + 1;
    }
    return out;
  }
}

// Seeds only the engine's hash maps while it loads a model; nothing secret comes from it.
function pseudoRandomValues<T extends ArrayBufferView>(array: T): T {
  const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
  for (let i = 0; i < bytes.length; i += 1) bytes[i] = Math.floor(Math.random() * 256);
  return array;
}

export function installWorkletScopeShims(scope: ShimScope = globalThis as unknown as ShimScope): void {
  if (typeof scope.AudioWorkletGlobalScope !== 'function') return;
  scope.TextEncoder ??= Utf8Encoder;
  scope.TextDecoder ??= Utf8Decoder;
  if (!scope.crypto) scope.crypto = { getRandomValues: pseudoRandomValues };
  else if (typeof scope.crypto.getRandomValues !== 'function') scope.crypto.getRandomValues = pseudoRandomValues;
}

installWorkletScopeShims();
