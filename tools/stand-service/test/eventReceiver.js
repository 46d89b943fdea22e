// A bot program's event receiver for the tests: HTTPS on port 443 of a loopback address of its own,
// under a certificate made for the test and trusted by the stand-in through QUORIN_STAND_EVENTS_CA,
// its address taken for an external one through QUORIN_STAND_EVENTS_RECEIVER.
// It answers the ping's challenge and keeps every delivery it got.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** The name the receiver's certificate also holds, for tests that resolve it to the receiver themselves. */
export const RECEIVER_NAME = 'bot-events.example';

/** A bot program's event receiver on port 443 of a loopback address of its own, trusted through a
 * test authority; null where port 443 cannot be bound here. */
export async function startEventReceiver() {
  const folder = mkdtempSync(join(tmpdir(), 'bot-events-'));
  const host = `127.${40 + (process.pid % 200)}.${Math.floor(Math.random() * 250) + 1}.${Math.floor(Math.random() * 250) + 1}`;
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1', '-subj', '/CN=bot-events', '-addext', `subjectAltName=IP:${host},DNS:${RECEIVER_NAME}`, '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')], { stdio: 'ignore' });
  const received = [];
  const server = createServer({ key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) }, (req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const body = Buffer.concat(chunks).toString('utf8');
      const event = JSON.parse(body);
      received.push({ headers: req.headers, body, event });
      res.writeHead(200, event.type === 'ping' ? { 'x-quorin-webhook-challenge': event.data.challenge } : {});
      res.end();
    });
  });
  const bound = await new Promise((resolve) => {
    server.once('error', () => resolve(false));
    server.listen(443, host, () => resolve(true));
  });
  if (!bound) {
    rmSync(folder, { recursive: true, force: true });
    return null;
  }
  process.env.QUORIN_STAND_EVENTS_CA = join(folder, 'cert.pem');
  // Its loopback address stands for the bot program's external host.
  process.env.QUORIN_STAND_EVENTS_RECEIVER = host;
  return {
    host,
    url: `https://${host}/quorin/events`,
    received,
    close: () => {
      server.close();
      delete process.env.QUORIN_STAND_EVENTS_CA;
      delete process.env.QUORIN_STAND_EVENTS_RECEIVER;
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

