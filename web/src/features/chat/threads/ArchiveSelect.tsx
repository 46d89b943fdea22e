// "Скрыть после бездействия": the archive choices with the channel's own marked.
import { ARCHIVE_CHOICES, archiveLabel } from './threadChoices';

export function ArchiveSelect({ value, channelDefault, onChange }: { value: number; channelDefault: number; onChange: (minutes: number) => void }) {
  return (
    <label className="thread-field">
      <span>Скрыть после бездействия</span>
      <select value={value} onChange={(event) => onChange(Number(event.target.value))}>
        {ARCHIVE_CHOICES.map((choice) => (
          <option key={choice.minutes} value={choice.minutes}>
            {archiveLabel(choice.minutes, channelDefault)}
          </option>
        ))}
      </select>
    </label>
  );
}
