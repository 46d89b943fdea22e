// The newest desktop version as the download page announces it; tests steer it with
// "/__stand/config" {latestVersion, latestNotes}.
import { send } from '../http.js';

export const downloadRoutes = {
  'GET /download/latest.json': ({ state, res }) =>
    send(res, 200, { version: state.config.latestVersion, notes: state.config.latestNotes, url: 'https://quoval.test/download/QUORIN-setup.exe' }),
};
