import { resolve } from 'node:path';

/** Where the browser tests find the built client. */
export const WEB_OUT = resolve(__dirname, '..', process.env.QUORIN_WEB_OUT ?? '../build/web');
