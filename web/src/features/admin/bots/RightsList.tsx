// A rights mask as the desk lists it: every held permission by its label.
import { rightsLabels } from './botSectionWords';

export function RightsList({ mask, label }: { mask: number; label: string }) {
  const labels = rightsLabels(mask);
  if (labels.length === 0) return <p className="admin-muted">Нет разрешений.</p>;
  return (
    <ul className="admin-rights" aria-label={label}>
      {labels.map((text) => (
        <li key={text}>{text}</li>
      ))}
    </ul>
  );
}
