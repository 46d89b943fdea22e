// The update manager's start in the shell: the shell's updater within 10 s, and when that fails or
// stays silent, the service's manifest against the running version.
import { create } from 'zustand';
import { invoke, isDesktopShell } from '../../services/bridge/nativeBridge';
import { checkForUpdate, type UpdateOffer } from './checkForUpdate';
import { isNewer } from './versionOrder';
import { fetchManifest, type ManifestOffer } from './versionManifest';

export const CHECK_LIMIT_MS = 10_000;

export type UpdateFinding = { вид: 'нет' } | { вид: 'обновлятор'; offer: UpdateOffer } | { вид: 'вручную'; manifest: ManifestOffer };

export const useUpdateFinding = create<{ finding: UpdateFinding; hidden: boolean }>(() => ({ finding: { вид: 'нет' }, hidden: false }));

function withinLimit<T>(work: Promise<T>): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, fail) => {
    timer = setTimeout(() => fail(new Error('обновлятор не ответил')), CHECK_LIMIT_MS);
  });
  return Promise.race([work, late]).finally(() => clearTimeout(timer));
}

async function fromManifest(): Promise<UpdateFinding> {
  try {
    const running = await invoke('plugin:app|version');
    const manifest = await fetchManifest();
    if (typeof running === 'string' && manifest && isNewer(manifest.version, running)) return { вид: 'вручную', manifest };
  } catch (error) {
    console.warn('[обновление] сверка версии не удалась:', error);
  }
  return { вид: 'нет' };
}

export async function findUpdate(): Promise<UpdateFinding> {
  try {
    const offer = await withinLimit(checkForUpdate());
    return offer ? { вид: 'обновлятор', offer } : { вид: 'нет' };
  } catch {
    return fromManifest();
  }
}

let started = false;

/** Once per page, in the shell only. */
export function startUpdateCheck(): void {
  if (started || !isDesktopShell()) return;
  started = true;
  void findUpdate().then((finding) => useUpdateFinding.setState({ finding }));
}
