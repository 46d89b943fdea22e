// The fields of an attachment's details: its name (the extension stays), a description for screen
// readers and the spoiler mark.
import { useId } from 'react';
import { DESCRIPTION_MAX, NAME_MAX, NAME_TOO_LONG, splitName } from './attachmentDetails';

export interface AttachmentDetails {
  base: string;
  description: string;
  spoiler: boolean;
}

export function AttachmentDetailsFields({ value, sourceName, onChange, disabled }: { value: AttachmentDetails; sourceName: string; onChange: (next: AttachmentDetails) => void; disabled?: boolean }) {
  const id = useId();
  const extension = splitName(sourceName)[1];
  const tooLong = value.base.trim().length > NAME_MAX - extension.length;
  return (
    <fieldset className="attachment-details" disabled={disabled}>
      <legend className="sr-only">Сведения о вложении</legend>
      <label htmlFor={`${id}-name`}>Имя файла</label>
      <div className="attachment-details-name">
        <input id={`${id}-name`} value={value.base} aria-invalid={tooLong || undefined} onChange={(event) => onChange({ ...value, base: event.target.value })} />
        {extension ? <span>{extension}</span> : null}
      </div>
      {tooLong ? <p role="alert">{NAME_TOO_LONG}</p> : null}
      <label htmlFor={`${id}-description`}>Описание</label>
      <textarea
        id={`${id}-description`}
        rows={3}
        maxLength={DESCRIPTION_MAX}
        value={value.description}
        placeholder="Кратко опишите содержимое вложения для людей, которые пользуются экранным диктором"
        onChange={(event) => onChange({ ...value, description: event.target.value })}
      />
      <label className="attachment-details-spoiler">
        <input type="checkbox" checked={value.spoiler} onChange={(event) => onChange({ ...value, spoiler: event.target.checked })} /> Скрыть под спойлером
      </label>
    </fieldset>
  );
}
