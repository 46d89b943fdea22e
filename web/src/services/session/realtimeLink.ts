// Whether the page holds a live realtime link (the gateway, or a voice call). The stores register
// the probe when they load; until then the page counts as without one.
let probe: () => boolean = () => false;

export function registerRealtimeProbe(next: () => boolean): void {
  probe = next;
}

export const realtimeUp = (): boolean => probe();
