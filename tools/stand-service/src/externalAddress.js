// Whether a bot's events host is out on the internet: every address its name resolves to must lie
// outside the loopback, private, shared, link-local, unique-local and other special ranges (an IPv6
// address that carries an IPv4 one is judged by that). The address checked is the one connected to,
// so a second answer of the resolver cannot swap it. The test receiver's own loopback address, named
// by QUORIN_STAND_EVENTS_RECEIVER, stands for an external host.
import { lookup } from 'node:dns/promises';
import { BlockList, isIP } from 'node:net';

const internal = new BlockList();
for (const [network, prefix] of [
  ['0.0.0.0', 8],
  ['10.0.0.0', 8],
  ['100.64.0.0', 10],
  ['127.0.0.0', 8],
  ['169.254.0.0', 16],
  ['172.16.0.0', 12],
  ['192.0.0.0', 24],
  ['192.168.0.0', 16],
  ['198.18.0.0', 15],
  ['224.0.0.0', 4],
  ['240.0.0.0', 4],
]) {
  internal.addSubnet(network, prefix, 'ipv4');
}
for (const [network, prefix] of [
  ['::', 96],
  ['::1', 128],
  ['fc00::', 7],
  ['fe80::', 10],
  ['fec0::', 10],
  ['ff00::', 8],
]) {
  internal.addSubnet(network, prefix, 'ipv6');
}

// IPv6 forms that carry an IPv4 address in their last 32 bits: mapped, and the well-known NAT64 prefix.
const CARRIES_IPV4 = /^(?:::ffff|64:ff9b:):([0-9a-f]{1,4}):([0-9a-f]{1,4})$/;

/** The address in its one canonical spelling (IPv6 compressed, lower case), as the URL parser writes it. */
function canonical(address) {
  return isIP(address) === 6 ? new URL(`http://[${address}]/`).hostname.slice(1, -1) : new URL(`http://${address}/`).hostname;
}

/** Whether the address lies outside every range the service does not deliver to. */
export function isExternalAddress(address) {
  const kind = isIP(address);
  if (kind === 0) return false;
  const text = canonical(address);
  if (text === process.env.QUORIN_STAND_EVENTS_RECEIVER) return true;
  if (kind === 4) return !internal.check(text, 'ipv4');
  const carried = CARRIES_IPV4.exec(text);
  if (carried) {
    const [high, low] = [parseInt(carried[1], 16), parseInt(carried[2], 16)];
    return isExternalAddress([high >> 8, high & 255, low >> 8, low & 255].join('.'));
  }
  return !internal.check(text, 'ipv6');
}

/** The system's resolver: every address of the name. */
export const systemResolve = (hostname) => lookup(hostname, { all: true, verbatim: true });

/**
 * The address to connect to for an events URL's host, {address, family}, or null when the host (or
 * any address it resolves to) is not external or does not resolve.
 */
export async function checkedEventsAddress(url, resolve = systemResolve) {
  const host = url.hostname.startsWith('[') ? url.hostname.slice(1, -1) : url.hostname;
  const family = isIP(host);
  if (family !== 0) return isExternalAddress(host) ? { address: host, family } : null;
  let addresses;
  try {
    addresses = await resolve(host);
  } catch {
    return null;
  }
  if (!Array.isArray(addresses) || addresses.length === 0) return null;
  if (!addresses.every((entry) => typeof entry?.address === 'string' && isExternalAddress(entry.address))) return null;
  return { address: addresses[0].address, family: isIP(addresses[0].address) };
}
