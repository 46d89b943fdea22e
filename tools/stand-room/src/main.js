// Starts the media room and prints where it listens as one JSON line.
import { startStandRoom } from './server.js';

const arg = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const room = await startStandRoom({
  port: Number(arg('port') ?? 0),
  tlsPort: Number(arg('tls-port') ?? 0),
  departureMs: Number(arg('departure-ms') ?? 10000),
  log: (line) => console.error(line),
});
const { port, tlsPort, ws, wss, admin, adminToken, caFile, apiKey, apiSecret } = room;
console.log(JSON.stringify({ port, tlsPort, ws, wss, admin, adminToken, caFile, apiKey, apiSecret }));
const stop = () => room.close().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
