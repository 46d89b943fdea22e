// Starts the stand-in: node src/main.js [--port N] [--web DIR]; prints the origin on one line.
import { startStandService } from './server.js';

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}

const service = await startStandService({
  port: Number(option('--port') ?? process.env.STAND_PORT ?? 0),
  webRoot: option('--web') ?? process.env.STAND_WEB_ROOT,
});
console.log(service.origin);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => void service.close().then(() => process.exit(0)));
}
