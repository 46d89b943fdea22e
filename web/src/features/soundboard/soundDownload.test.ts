// @vitest-environment jsdom
// A server sound's download on the program's page: the service serves the file only to a session,
// and the page lives on another origin, so the request names the service and carries the token.
import { afterEach, describe, expect, it } from 'vitest';
import { setAppTokenInMemory } from '../../services/api/appTokenBridge';
import { onProgramOrigin } from '../../services/api/programOriginForTests';
import { SERVICE_ORIGINS } from '../../services/api/serviceOrigins';
import { downloadSound } from './soundDownload';

onProgramOrigin();

const PATH = `/uploads/sb/${'ab'.repeat(16)}.ogg`;
const BYTES = new Uint8Array([79, 103, 103, 83]);

/** A service that answers the file only to a bearer of `token`, recording what it was asked. */
function service(token: string) {
  const asked: { url: string; authorization: string | null }[] = [];
  const fetchImpl = async (input: string, init: RequestInit) => {
    const authorization = new Headers(init.headers).get('authorization');
    asked.push({ url: input, authorization });
    return authorization === `Bearer ${token}` ? new Response(BYTES, { status: 200 }) : new Response('', { status: 401 });
  };
  return { asked, fetchImpl };
}

afterEach(() => setAppTokenInMemory(null));

describe('a server sound downloaded on the program page', () => {
  it('asks the service by its own address with the session token and gets the bytes', async () => {
    setAppTokenInMemory('t-1');
    const { asked, fetchImpl } = service('t-1');
    const bytes = await downloadSound(PATH, fetchImpl);
    expect(asked).toEqual([{ url: SERVICE_ORIGINS[0] + PATH, authorization: 'Bearer t-1' }]);
    expect(new Uint8Array(bytes ?? new ArrayBuffer(0))).toEqual(BYTES);
  });

  it('without a session the service refuses and the download answers nothing', async () => {
    const { asked, fetchImpl } = service('t-1');
    expect(await downloadSound(PATH, fetchImpl)).toBeNull();
    expect(asked).toEqual([{ url: SERVICE_ORIGINS[0] + PATH, authorization: null }]);
  });
});
