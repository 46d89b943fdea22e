// A local file server for the loader's tests: ranged or whole answers, slow answers, and the
// faults a real server or proxy can produce, with every request counted.

import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export type Fault = 'none' | 'ignore-range' | 'wrong-range' | 'truncate' | 'oversize' | '429-when-busy';

export interface RangeServer {
  origin: string;
  requests: Array<{ path: string; range: string | null }>;
  maxInFlight: () => number;
  inFlightAfter429: () => number;
  fault: Fault;
  close(): Promise<void>;
}

export async function startRangeServer(files: Record<string, Uint8Array>, delayMs = 0): Promise<RangeServer> {
  let inFlight = 0;
  let max = 0;
  let after429: number | null = null;
  let sent429 = false;
  const state: RangeServer = {
    origin: '',
    requests: [],
    maxInFlight: () => max,
    inFlightAfter429: () => after429 ?? 0,
    fault: 'none',
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
  const handle = async (req: IncomingMessage, res: ServerResponse) => {
    const path = new URL(req.url ?? '/', 'http://x').pathname;
    const range = req.headers.range ?? null;
    state.requests.push({ path, range });
    inFlight += 1;
    max = Math.max(max, inFlight);
    if (sent429) after429 = Math.max(after429 ?? 0, inFlight);
    try {
      await new Promise((r) => setTimeout(r, delayMs));
      const body = files[path];
      if (!body) return void res.writeHead(404).end();
      if (state.fault === '429-when-busy' && !sent429 && inFlight >= 3) {
        sent429 = true;
        after429 = 0;
        return void res.writeHead(429).end();
      }
      const match = /^bytes=(\d+)-(\d+)$/.exec(range ?? '');
      if (!match || state.fault === 'ignore-range') {
        const data = state.fault === 'truncate' ? body.subarray(0, body.length - 10) : state.fault === 'oversize' ? new Uint8Array([...body, 1, 2, 3]) : body;
        res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        return void res.end(data);
      }
      let start = Number(match[1]);
      const end = Math.min(Number(match[2]), body.length - 1);
      if (state.fault === 'wrong-range' && start > 0) start += 1;
      const data = body.subarray(start, end + 1);
      res.writeHead(206, { 'Content-Range': `bytes ${start}-${end}/${body.length}`, 'Content-Length': String(data.length) });
      res.end(data);
    } finally {
      inFlight -= 1;
    }
  };
  const server = createServer((req, res) => void handle(req, res));
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  state.origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return state;
}

/** An in-memory Cache Storage with one cache per name. */
export function memoryCaches(): CacheStorage & { entries: Map<string, Uint8Array> } {
  const entries = new Map<string, Uint8Array>();
  const key = (request: RequestInfo | URL) => (typeof request === 'string' ? request : request instanceof URL ? request.href : request.url);
  const cache = {
    async match(request: RequestInfo | URL) {
      const hit = entries.get(key(request));
      return hit ? new Response(hit.slice()) : undefined;
    },
    async put(request: RequestInfo | URL, response: Response) {
      entries.set(key(request), new Uint8Array(await response.arrayBuffer()));
    },
    async delete(request: RequestInfo | URL) {
      return entries.delete(key(request));
    },
    async keys() {
      return [...entries.keys()].map((url) => new Request(new URL(url, 'http://page.invalid')));
    },
  };
  return { entries, open: async () => cache as unknown as Cache } as unknown as CacheStorage & { entries: Map<string, Uint8Array> };
}
