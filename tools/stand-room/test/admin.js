// Calls on the room's admin interface, with the token it printed at start.
export const adminFetch = (room, path, init = {}) => fetch(`${room.admin}/${path}`, { ...init, headers: { 'x-admin-token': room.adminToken, ...init.headers } });

export async function admin(room, path, body) {
  const res = await adminFetch(room, path, body === undefined ? {} : { method: 'POST', body: JSON.stringify(body) });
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
