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
  const result = await command(target, 'Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (result?.exceptionDetails) throw new Error(result.exceptionDetails.text);
  return result?.result?.value;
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

/**
 * Runs `work` over a short-lived debugging session of one page: `work` gets `send(method, params)`,
 * which answers a command's result; handles the session gives live only as long as it.
 */
async function inSession(target, work) {
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  try {
    await new Promise((open, fail) => {
      socket.addEventListener('open', open);
      socket.addEventListener('error', fail);
    });
    let serial = 0;
    const send = (method, params = {}) =>
      new Promise((done, fail) => {
        const id = (serial += 1);
        const listen = (message) => {
          const reply = JSON.parse(message.data);
          if (reply.id !== id) return;
          socket.removeEventListener('message', listen);
          if (reply.error) fail(new Error(`${method}: ${reply.error.message}`));
          else done(reply.result);
        };
        socket.addEventListener('message', listen);
        socket.send(JSON.stringify({ id, method, params }));
      });
    return await work(send);
  } finally {
    socket.close();
  }
}

/** Sends one debugging command to a page over a short-lived session; its result. */
export function command(target, method, params = {}) {
  return inSession(target, (send) => send(method, params));
}

/**
 * Moves a user's mouse to the centre of the element that the expression `find` names, once the
 * element shows unhidden at that point (within `limitMs`), and gives that point; an element cut off
 * or covered fails the wait with `what`.
 */
export async function hoverOn(target, find, what, limitMs = 30_000) {
  const centre = `(() => {
    const element = ${find};
    if (!element) return null;
    element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2, y = box.top + box.height / 2;
    if (box.width === 0 || x < 0 || y < 0 || x > innerWidth || y > innerHeight) return null;
    const hit = document.elementFromPoint(x, y);
    return { x, y, hit: !!hit && (hit === element || element.contains(hit)) };
  })()`;
  return until(
    what,
    async () => {
      const seen = await evaluate(target, centre);
      if (!seen) return null;
      await command(target, 'Input.dispatchMouseEvent', { type: 'mouseMoved', x: seen.x, y: seen.y });
      const now = await evaluate(target, centre);
      return now?.hit ? now : null;
    },
    undefined,
    limitMs,
  );
}

/**
 * Clicks, as a user's mouse does, at the centre of the element that the expression `find` names:
 * the mouse goes there first (which shows controls that hide while it rests), and the click comes
 * once the element shows unhidden at that point.
 */
export async function clickOn(target, find, what, limitMs = 30_000) {
  const point = await hoverOn(target, find, what, limitMs);
  for (const type of ['mousePressed', 'mouseReleased']) {
    await command(target, 'Input.dispatchMouseEvent', { type, x: point.x, y: point.y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: 1 });
  }
}

/** Clicks into the field that `find` names and types `text` into it, as a keyboard does. */
export async function typeInto(target, find, text, what) {
  await clickOn(target, find, what);
  await command(target, 'Input.insertText', { text });
}

/** Presses and lets go of one key (`Enter`, `Escape`) in a page, as a keyboard does. */
export async function pressKey(target, key) {
  const codes = { Enter: 13, Escape: 27 };
  for (const type of ['keyDown', 'keyUp']) {
    await command(target, 'Input.dispatchKeyEvent', { type, key, code: key, windowsVirtualKeyCode: codes[key], ...(type === 'keyDown' && key === 'Enter' ? { text: '\r' } : {}) });
  }
}

/** Puts the files at `paths` into the file input that the expression `find` names, as a file chooser does. */
export function setInputFiles(target, find, paths) {
  return inSession(target, async (send) => {
    const found = await send('Runtime.evaluate', { expression: find });
    if (found.result?.subtype !== 'node') throw new Error(`no file input at ${find}`);
    await send('DOM.setFileInputFiles', { files: paths, objectId: found.result.objectId });
  });
}
