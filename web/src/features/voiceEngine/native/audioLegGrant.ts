// The audio leg's token, asked for after the page leg joined, for the session the page leg holds.
import { AUDIO_LEG_FAULTY, SESSION_MOVED } from '../../../store/voice';
import type { AudioLegTokenSource } from '../../../store/voice';
import type { RegionalHold } from '../regionalSession';

const NATIVE_GRANT_MS = 8000;
const AUDIO_TOKEN_MAX = 8192;

export interface AudioLegGrantHost {
  identity: RegionalHold['identity'];
  closed(): boolean;
}

export class AudioLegGrant {
  private pending: AbortController | null = null;

  constructor(private readonly host: AudioLegGrantHost) {}

  /**
   * The audio leg's token for the session the page leg holds: one request at a time, given up after
   * 8000 ms, refused when the page leg's session moved meanwhile or the token is empty or too long.
   */
  async resolve(source: AudioLegTokenSource): Promise<string> {
    const identity = this.host.identity();
    if (!identity) throw new Error(SESSION_MOVED);
    if (this.pending) throw new DOMException('Подключение звука отменено', 'AbortError');
    const abort = new AbortController();
    this.pending = abort;
    const timer = setTimeout(() => abort.abort(), NATIVE_GRANT_MS);
    try {
      const token = await source(identity, abort.signal);
      const now = this.host.identity();
      if (abort.signal.aborted || this.host.closed()) throw new DOMException('Подключение звука отменено', 'AbortError');
      if (!now || now.room !== identity.room || now.participantSid !== identity.participantSid) throw new Error(SESSION_MOVED);
      if (!token || token.length > AUDIO_TOKEN_MAX) throw new Error(AUDIO_LEG_FAULTY);
      return token;
    } finally {
      clearTimeout(timer);
      if (this.pending === abort) this.pending = null;
    }
  }

  abort(): void {
    this.pending?.abort();
    this.pending = null;
  }
}
