// The outside pages a statement rests on; nothing at all when there are none.
import type { SourceLink } from './guideRecord';

export function Sources({ sources }: { sources: readonly SourceLink[] }) {
  if (sources.length === 0) return null;
  return (
    <span className="gd-sources">
      {sources.length === 1 ? 'Источник: ' : 'Источники: '}
      {sources.map((source, index) => (
        <span key={source.href}>
          {index > 0 ? ', ' : null}
          <a href={source.href} target="_blank" rel="noopener noreferrer">
            {source.text}
          </a>
        </span>
      ))}
    </span>
  );
}
