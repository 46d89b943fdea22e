// The fields of a command that name something on the server: a member found by name, and a channel
// of the bot's reach that the member sees.
import { useState } from 'react';
import type { FoundMember } from '../../../shared/wire/guildReads';
import { findMembers, LOOKUP_TEXT_MAX } from '../search/memberSearch';
import type { ReferenceChannel } from './botRecords';

interface FieldProps {
  label: string;
  value: string;
  invalid: boolean;
  disabled: boolean;
  onChange: (value: string) => void;
}

const shownName = (member: FoundMember) => member.nickname || member.name;

export function MemberField({ guildId, label, value, invalid, disabled, onChange }: FieldProps & { guildId: string }) {
  const [text, setText] = useState('');
  const [searching, setSearching] = useState(false);
  const [found, setFound] = useState<{ members: FoundMember[]; more: boolean } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [chosen, setChosen] = useState<string | null>(null);
  const search = async () => {
    if (text.trim() === '' || searching) return;
    setSearching(true);
    setError(null);
    const lookup = await findMembers(guildId, text).finally(() => setSearching(false));
    if (!lookup) return;
    if (!lookup.found) return setError(lookup.text);
    setFound({ members: lookup.members, more: lookup.ещё });
  };
  if (value) {
    return (
      <div className="bcp-field">
        <span>{label}</span>
        <p className="bcp-chosen">
          {chosen ?? 'Участник выбран'}{' '}
          <button type="button" className="bcp-button" disabled={disabled} onClick={() => onChange('')}>
            Убрать выбор
          </button>
        </p>
      </div>
    );
  }
  return (
    <div className="bcp-field">
      <span>{label}</span>
      <div className="bcp-search">
        <input
          aria-label="Имя участника сервера"
          placeholder="Имя участника сервера"
          maxLength={LOOKUP_TEXT_MAX}
          value={text}
          disabled={disabled}
          aria-invalid={invalid || undefined}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            void search();
          }}
        />
        <button type="button" className="bcp-button" disabled={disabled || searching} onClick={() => void search()}>
          {searching ? 'Ищем…' : 'Найти'}
        </button>
      </div>
      {error ? <small className="bcp-error">{error}</small> : null}
      {found && found.members.length === 0 ? <small className="bcp-hint">Участники не найдены. Уточните имя.</small> : null}
      {found && found.members.length > 0 ? (
        <ul className="bcp-found">
          {found.members.map((member) => (
            <li key={member.steamId64}>
              <button
                type="button"
                className="bcp-row"
                disabled={disabled}
                onClick={() => {
                  setChosen(shownName(member));
                  onChange(member.steamId64);
                }}
              >
                {shownName(member)}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {found?.more ? <small className="bcp-hint">Есть ещё совпадения. Уточните имя.</small> : null}
    </div>
  );
}

export type ChannelChoices = { state: 'loading' } | { state: 'failed'; text: string } | { state: 'ready'; channels: ReferenceChannel[] };

export function ChannelField({ label, value, invalid, disabled, onChange, required, choices, onReload }: FieldProps & { required: boolean; choices: ChannelChoices; onReload: () => void }) {
  return (
    <label className="bcp-field">
      <span>{label}</span>
      {choices.state === 'loading' ? <small className="bcp-hint">Загружаем каналы…</small> : null}
      {choices.state === 'failed' ? (
        <small className="bcp-error">
          {choices.text}{' '}
          <button type="button" className="bcp-button" onClick={onReload}>
            Обновить каналы
          </button>
        </small>
      ) : null}
      <select value={value} disabled={disabled || choices.state !== 'ready'} aria-invalid={invalid || undefined} onChange={(event) => onChange(event.target.value)}>
        {required ? (
          <option value="" disabled>
            Выберите значение
          </option>
        ) : (
          <option value="">Не указывать</option>
        )}
        {choices.state === 'ready'
          ? choices.channels.map((channel) => (
              <option key={channel.id} value={channel.id}>
                {`# ${channel.name}`}
              </option>
            ))
          : null}
      </select>
    </label>
  );
}
