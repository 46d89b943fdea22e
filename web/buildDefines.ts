// The names the build writes into the page's code: its service origins, version, build number, site
// and the echo filter's compiled module. The page's own build and the smaller bundles tests and benches make of parts of it share them.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { echoKernelsWasm } from './echoKernels.mjs';

export function buildDefines(): Record<string, string> {
  // The service's web host and CDN host, in probing order. A local stand-in is named at build time:
  // QUORIN_SERVICE_ORIGINS=http://127.0.0.1:47180
  const serviceOrigins = (process.env.QUORIN_SERVICE_ORIGINS ?? 'https://quoval.ru,https://cdn.quoval.ru')
    .split(',')
    .map((origin) => origin.trim().replace(/\/+$/, ''))
    .filter((origin) => origin !== '');

  // The build's version and number, which the page reports to the service as its own.
  const version = (JSON.parse(readFileSync(resolve(import.meta.dirname, 'package.json'), 'utf8')) as { version: string }).version;
  const buildId = readFileSync(resolve(import.meta.dirname, 'public/build-id.txt'), 'utf8').trim();

  // The public site's canonical origin, contact address and search verification key; loopback defaults.
  const verification = process.env.QUORIN_SITE_VERIFICATION ?? null;
  if (verification !== null && !/^[0-9a-f]{32}$/.test(verification)) throw new Error('QUORIN_SITE_VERIFICATION: 32 lower-case hex digits');
  const site = {
    origin: (process.env.QUORIN_SITE_ORIGIN ?? 'http://localhost').replace(/\/+$/, ''),
    contact: process.env.QUORIN_SITE_CONTACT ?? 'support@localhost',
    verification,
  };

  return {
    __QUORIN_SERVICE_ORIGINS__: JSON.stringify(serviceOrigins),
    __QUORIN_VERSION__: JSON.stringify(version),
    __QUORIN_BUILD_ID__: JSON.stringify(buildId),
    __QUORIN_SITE__: JSON.stringify(site),
    // The microphone worker's echo filter, as base64 bytes.
    __QUORIN_ECHO_KERNELS__: JSON.stringify(echoKernelsWasm().toString('base64')),
  };
}
