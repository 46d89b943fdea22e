import { send } from '../http.js';

export const healthRoutes = {
  'GET /health': ({ res }) => send(res, 200, { ok: true }),
};
