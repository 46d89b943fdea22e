// The pages of a running engine, read over its remote debugging endpoint (the engine opens it when
// QTWEBENGINE_REMOTE_DEBUGGING names a port). Needs the WebSocket client of
// `node --experimental-websocket`.

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/**
 * Waits for `test` to give a value; a failed try, or one that gets no answer within a few seconds,
 * counts as none; a `child` that exits ends it.
 */
export async function until(what, test, child, limitMs = 60_000) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    if (child && (child.exitCode !== null || child.signalCode !== null)) {
      throw new Error(`${child.spawnfile} exited with ${child.signalCode ?? child.exitCode} (is a copy of it running already?)`);
    }
    const value = await Promise.race([test().catch(() => undefined), sleep(5_000)]);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(250);
  }
}

/** Pages of the engine's remote debugging endpoint. */
export async function targets(port) {
  const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  return list.filter((target) => target.type === 'page');
}

/** Evaluates `expression` in one page over a short-lived debugging session; its value. */
export async function evaluate(target, expression) {
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  try {
    await new Promise((open, fail) => {
      socket.addEventListener('open', open);
      socket.addEventListener('error', fail);
    });
    const answer = new Promise((done) => socket.addEventListener('message', (message) => done(JSON.parse(message.data))));
    socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true, awaitPromise: true } }));
    const reply = await answer;
    if (reply.result?.exceptionDetails) throw new Error(reply.result.exceptionDetails.text);
    return reply.result?.result?.value;
  } finally {
    socket.close();
  }
}

/** The first page for which `test` holds, waited for as `until` waits. */
export async function pageWhere(child, port, what, test, limitMs) {
  return until(
    what,
    async () => {
      for (const target of await targets(port)) if (await test(target)) return target;
      return undefined;
    },
    child,
    limitMs,
  );
}
