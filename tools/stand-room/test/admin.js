// Calls on the room's admin interface.
export async function admin(room, path, body) {
  const res = await fetch(`${room.admin}/${path}`, body === undefined ? {} : { method: 'POST', body: JSON.stringify(body) });
  const text = await res.text();
  if (!res.ok) throw new Error(`${path}: ${res.status} ${text}`);
  return JSON.parse(text);
}

export const tokenFor = async (room, identity, roomName, grants = {}) =>
  (await admin(room, 'token', { identity, room: roomName, ...grants })).token;

export async function until(what, check, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
