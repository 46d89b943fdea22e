// The key of a version's coachmark record; only a plain release version gets one.
const RELEASE = /^\d+\.\d+\.\d+(?:-[0-9A-Za-z.-]+)?(?:\+[0-9A-Za-z.-]+)?$/;

export function coachmarkKey(version: string): string | null {
  const trimmed = version.trim();
  return trimmed.length <= 80 && RELEASE.test(trimmed) ? `quoval_update_coachmark:${trimmed}` : null;
}
