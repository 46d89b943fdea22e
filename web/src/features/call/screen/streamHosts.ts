// One host element per sharer, moved between its places and never rebuilt, so that its picture
// keeps playing; hosts of sharers who left are dropped.
const hosts = new Map<string, HTMLDivElement>();

export function hostFor(identity: string): HTMLDivElement {
  let host = hosts.get(identity);
  if (!host) {
    host = document.createElement('div');
    host.className = 'screen-stream-host';
    host.dataset.screenIdentity = identity;
    host.dataset.screenId = identity;
    hosts.set(identity, host);
  }
  return host;
}

export function dropHostsBut(identities: readonly string[]): void {
  for (const [identity, host] of hosts) {
    if (identities.includes(identity)) continue;
    host.remove();
    hosts.delete(identity);
  }
}

export const liveHosts = (): ReadonlyMap<string, HTMLDivElement> => hosts;
