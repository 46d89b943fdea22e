// The stand-in of the service for the desktop clients' test, run in this process, and the steps the
// test takes there as its people, one command per input line:
//   token            Alice's session token, as her app sign-in receives it
//   direct           the direct conversation of Alice and Boris (its id)
//   send ID TEXT     Boris writes TEXT into conversation ID ("sent" once the service has it)
//   clock            the service's time (ms)
//   linked-after T   "yes" once the service has admitted a signed-in gateway link after its time T
//   links            the gateway links the service opened, newest last (JSON)
import { createInterface } from 'node:readline';
import { ALICE, BORIS, openSocket, signIn, startTestStand } from '../../tools/stand-service/test/client.js';

const stand = await startTestStand({ config: { latestVersion: process.argv[2] ?? '0.9.0', latestNotes: 'Быстрее и тише.' } });
const cookies = { alice: await signIn(stand.origin, ALICE), boris: await signIn(stand.origin, BORIS) };
const boris = openSocket(stand.origin, { headers: { cookie: cookies.boris } });
if ((await boris.status) !== 101) throw new Error('the gateway refused Boris');
let nonces = 0;

const post = (cookie, path, body, headers = {}) =>
  fetch(`${stand.origin}${path}`, { method: 'POST', headers: { cookie, 'content-type': 'application/json', ...headers }, body: JSON.stringify(body) });

const steps = {
  async token() {
    const answer = await post(cookies.alice, '/auth/app-token', {}, { 'x-quorin-login-window': '1' });
    return (await answer.json()).token;
  },
  async direct() {
    return (await (await post(cookies.alice, '/api/dms', { steamId64: BORIS.steamId64 })).json()).id;
  },
  async send(channelId, ...words) {
    nonces += 1;
    const nonce = `qt-${nonces}`;
    boris.send({ t: 'msg:send', d: { channelId, content: words.join(' '), nonce } });
    const frame = await boris.next((item) => (item.t === 'msg:new' || item.t === 'send-refused') && item.d.nonce === nonce);
    return frame.t === 'msg:new' ? 'sent' : `refused ${JSON.stringify(frame.d)}`;
  },
  async links() {
    return JSON.stringify(stand.state.gateway.connections.map(({ at, authorized }) => ({ at, authorized })));
  },
  async clock() {
    return String(Date.now());
  },
  async ['linked-after'](time) {
    return stand.state.gateway.connections.some((link) => link.authorized && link.at > Number(time)) ? 'yes' : 'no';
  },
};

console.log(stand.origin);
for await (const line of createInterface({ input: process.stdin })) {
  const [name, ...rest] = line.trim().split(' ');
  try {
    console.log(steps[name] ? await steps[name](...rest) : `unknown ${name}`);
  } catch (error) {
    console.log(`failed ${error}`);
  }
}
await stand.close();
process.exit(0);
