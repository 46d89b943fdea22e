// A server's traits as a list of plain-text chips; nothing when none is filled in.
export function GuildTraits({ traits, className }: { traits: readonly string[]; className: string }) {
  const shown = traits.filter((trait) => trait.trim() !== '');
  if (shown.length === 0) return null;
  return (
    <ul className={className} aria-label="Черты сервера">
      {shown.map((trait) => (
        <li key={trait}>{trait}</li>
      ))}
    </ul>
  );
}
