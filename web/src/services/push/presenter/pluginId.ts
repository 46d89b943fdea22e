// The plug-in names a tagged notification by a number: FNV-1a of the tag over UTF-16 units, halved
// to stay a positive 31-bit value, and never 0.
export function pluginIdOf(tag: string): number {
  let hash = 2166136261;
  for (let i = 0; i < tag.length; i += 1) {
    hash ^= tag.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  const id = hash >>> 1;
  return id === 0 ? 1 : id;
}
