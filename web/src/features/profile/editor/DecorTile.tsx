// A decoration in the styles column: the item worn (its tone, or the theme's gradient) opening its
// picker, a locked mark while it is a subscriber's, and "Снять" while something is set (where the
// editor takes things off here rather than beside the tile).
import { Lock } from '@phosphor-icons/react';
import { коллекция, разобратьТемуПрофиля } from '../../../shared/looks';

const LOCKED = 'Фон и эффект профиля входят в подписку.';

function look(value: string, empty: string) {
  const theme = разобратьТемуПрофиля(value);
  if (theme) return { name: 'Своя тема', style: { background: `linear-gradient(135deg, ${theme.верх}, ${theme.низ})`, color: '#fff' } };
  const entry = коллекция(value);
  return entry ? { name: entry.имя, style: { background: `linear-gradient(180deg, color-mix(in srgb, ${entry.акцент} 30%, ${entry.тон}), ${entry.тон})`, color: '#f2f3f5' } } : { name: empty, style: undefined };
}

export function DecorTile({ label, empty, value, locked, onOpen, onRemove }: { label: string; empty: string; value: string; locked: boolean; onOpen(): void; onRemove?: () => void }) {
  const { name, style } = look(value, empty);
  return (
    <span className="pe-decor">
      <button type="button" className="pe-decor-tile" style={style} aria-label={label} title={label} onClick={onOpen}>
        <span>{name}</span>
        {locked ? <span className="pe-locked" title={LOCKED}><Lock size={12} aria-hidden /> Подписка</span> : null}
      </button>
      {value && onRemove ? <button type="button" className="button subtle" aria-label={`Снять: ${label.replace(/^Сменить /, '')}`} onClick={onRemove}>Снять</button> : null}
    </span>
  );
}
