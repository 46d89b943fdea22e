// The newest desktop version as the download page announces it; tests steer it with
// "/__stand/config" {latestVersion, latestNotes}. With {updatePackage: {file, signature}} (what
// `make run` makes) the manifest offers that package, signed for the development key, and
// "/download/package" serves it.
import { createReadStream, statSync } from 'node:fs';
import { send } from '../http.js';

export const downloadRoutes = {
  'GET /download/latest.json': ({ state, req, res }) => {
    const { latestVersion: version, latestNotes: notes, updatePackage } = state.config;
    if (!updatePackage) return send(res, 200, { version, notes, url: 'https://quoval.test/download/QUORIN-setup.exe' });
    const signature = Buffer.from(updatePackage.signature, 'utf8').toString('base64');
    return send(res, 200, { version, notes, url: `http://${req.headers.host}/download/package`, signature });
  },
  'GET /download/package': ({ state, res }) => {
    const file = state.config.updatePackage?.file;
    let size;
    try {
      size = file ? statSync(file).size : undefined;
    } catch {
      size = undefined;
    }
    if (size === undefined) return send(res, 404, { error: 'not-found' });
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': size, 'cache-control': 'no-store' });
    createReadStream(file).pipe(res);
  },
};
