// Starts the stand-in: node src/main.js [--port N] [--web DIR]; prints the origin on one line.
// Accounts and sessions are kept in the user's data folder; the "/__stand/" routes take the token
// given in QUORIN_STAND_TOKEN (a fresh one, not shown, when it is unset).
import { startStandService } from './server.js';
import { dataFolder } from './store.js';

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}

const service = await startStandService({
  port: Number(option('--port') ?? process.env.STAND_PORT ?? 0),
  webRoot: option('--web') ?? process.env.STAND_WEB_ROOT,
  dataDir: dataFolder(),
  controlToken: process.env.QUORIN_STAND_TOKEN || undefined,
  livedIn: !process.argv.includes('--empty'),
  vorla: true,
});
console.log(service.origin);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => void service.close().then(() => process.exit(0)));
}
