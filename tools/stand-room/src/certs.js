// A throwaway CA and a 127.0.0.1/localhost certificate signed by it, made with OpenSSL at start,
// so that clients which check certificates can be handed the CA.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function makeTestCertificate() {
  const dir = mkdtempSync(join(tmpdir(), 'quorin-stand-room-'));
  const path = (name) => join(dir, name);
  const openssl = (...args) => execFileSync('openssl', args, { stdio: ['ignore', 'ignore', 'pipe'] });
  openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', path('ca.key'), '-out', path('ca.pem'), '-days', '2', '-subj', '/CN=Quorin stand-room test CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
  openssl('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', path('room.key'), '-out', path('room.csr'), '-subj', '/CN=127.0.0.1');
  writeFileSync(path('room.ext'),
    'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  openssl('x509', '-req', '-in', path('room.csr'), '-CA', path('ca.pem'), '-CAkey', path('ca.key'),
    '-CAcreateserial', '-out', path('room.pem'), '-days', '2',
    '-extfile', path('room.ext'));
  return { caFile: path('ca.pem'), cert: readFileSync(path('room.pem')), key: readFileSync(path('room.key')) };
}
