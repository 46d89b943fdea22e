// Feature flags that follow the signed-in account.
let botsEnabled = false;

export function setBotsEnabled(enabled: boolean): void {
  botsEnabled = enabled;
}

export function botsFeatureEnabled(): boolean {
  return botsEnabled;
}
