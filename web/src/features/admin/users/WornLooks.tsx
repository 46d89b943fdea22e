// "Надето" in the user card: what the person wears in their profile and in each guild profile,
// taking an item off, and putting a catalogue item on in the profile.
import { useState } from 'react';
import { запрос, type RequestOutcome } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { ВИДЫ_УКРАШЕНИЙ, НАЗВАНИЕ_ВИДА, СВОЁ_УКРАШЕНИЕ, вещьИзЗначения, вещьНабора, наборВида, видУкрашения, type DecorKind } from '../../../shared/looks';
import { FailureNote } from '../ListStates';
import { announceLooksChanged } from '../looks/looksChanged';
import { userLooksSchema, type UserLooks } from '../looks/looksWire';
import { BAD_DATA_TEXT, useConsoleRead } from '../useConsoleRead';

const COLOUR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

function saveFailure(outcome: RequestOutcome): string {
  if (outcome.ok) return BAD_DATA_TEXT;
  if (outcome.status === 403) return 'Этого оператора менять нельзя: он старше вас или равен вам.';
  if (outcome.status === 404) return 'Человека больше нет, не состоит на сервере или права оператора сняты.';
  return текстНеЗагрузилось(outcome);
}

/** The worn items of one profile in kind order, with the own colours of a palette or a theme. */
function wornItems(worn: Record<string, string>) {
  return ВИДЫ_УКРАШЕНИЙ.filter((kind) => worn[kind] !== undefined).map((kind) => {
    const value = worn[kind];
    const item = вещьИзЗначения(kind, value);
    const name = item === СВОЁ_УКРАШЕНИЕ ? (вещьНабора(kind, СВОЁ_УКРАШЕНИЕ)?.имя ?? 'Своё') : (вещьНабора(kind, item)?.имя ?? `нет в наборе: ${item}`);
    const colours = item === СВОЁ_УКРАШЕНИЕ ? value.replace(/^theme:/, '').split(',').map((part) => part.trim()).filter((part) => COLOUR.test(part)) : [];
    return { kind, name, colours };
  });
}

function WornList({ worn, dim, busy, onRemove }: { worn: Record<string, string>; dim: boolean; busy: string | null; onRemove: (kind: DecorKind) => void }) {
  const items = wornItems(worn);
  if (items.length === 0) return <p className="admin-muted">В профиле ничего не надето.</p>;
  return (
    <ul className="admin-rows" data-dim={dim ? '' : undefined}>
      {items.map(({ kind, name, colours }) => (
        <li key={kind} className="admin-row">
          <span className="admin-row-main">
            <span className="admin-muted">{НАЗВАНИЕ_ВИДА[kind]}</span>
            <strong>
              {name}
              {colours.map((colour) => (
                <span key={colour} className="admin-swatch" style={{ background: colour }} title={colour} />
              ))}
            </strong>
          </span>
          <button type="button" className="admin-button" disabled={busy !== null} onClick={() => onRemove(kind)}>
            {busy === kind ? 'Снимаю…' : 'Снять'}
          </button>
        </li>
      ))}
    </ul>
  );
}

function PutOn({ running, putting, onPut }: { running: boolean; putting: boolean; onPut: (kind: DecorKind, item: string) => void }) {
  const [kind, setKind] = useState<DecorKind>('frame');
  const choices = наборВида(kind).filter((entry) => entry.ключ !== СВОЁ_УКРАШЕНИЕ);
  const [item, setItem] = useState(choices[0]?.ключ ?? '');
  return (
    <div className="admin-actions">
      <label className="admin-field">
        Вид
        <select
          value={kind}
          onChange={(event) => {
            const next = event.target.value;
            if (!видУкрашения(next)) return;
            setKind(next);
            setItem(наборВида(next).find((entry) => entry.ключ !== СВОЁ_УКРАШЕНИЕ)?.ключ ?? '');
          }}
        >
          {ВИДЫ_УКРАШЕНИЙ.map((each) => (
            <option key={each} value={each}>
              {НАЗВАНИЕ_ВИДА[each]}
            </option>
          ))}
        </select>
      </label>
      <label className="admin-field">
        Вещь
        <select value={item} onChange={(event) => setItem(event.target.value)}>
          {choices.map((entry) => (
            <option key={entry.ключ} value={entry.ключ}>
              {entry.имя}
            </option>
          ))}
        </select>
      </label>
      <button type="button" className="admin-button" disabled={running || item === ''} onClick={() => onPut(kind, item)}>
        {putting ? 'Надеваю…' : 'Надеть'}
      </button>
    </div>
  );
}

export function WornLooks({ id }: { id: string }) {
  const read = useConsoleRead(`/api/admin/users/${encodeURIComponent(id)}/looks`, userLooksSchema);
  const [shown, setShown] = useState<UserLooks | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const looks = shown ?? read.data;
  const change = async (key: string, body: { kind: DecorKind; item: string | null; guildId?: string }) => {
    if (busy !== null) return;
    setBusy(key);
    setError(null);
    const outcome = await запрос(`/api/admin/users/${encodeURIComponent(id)}/looks`, { method: 'PUT', body: JSON.stringify(body) }, { retry: false });
    const parsed = outcome.ok ? userLooksSchema.safeParse(await outcome.json()) : null;
    setBusy(null);
    if (!parsed?.success) return setError(`Не сохранилось. ${saveFailure(outcome)}`);
    setShown(parsed.data);
    announceLooksChanged();
  };
  if (looks === null) {
    return read.error ? <FailureNote text="Украшения не загрузились — это не «ничего не надето»." reason={read.error} onRetry={read.reload} /> : <p className="admin-muted" role="status">Загружаем украшения…</p>;
  }
  const wornAny = Object.keys(looks.профиль).length > 0 || looks.серверы.some((guild) => Object.keys(guild.надето).length > 0);
  return (
    <section aria-label="Надето" className="admin-worn">
      <h4>
        Надето{wornAny && !looks.подписка ? ' — подписка кончилась: выбор хранится, другим не виден' : ''}
      </h4>
      <WornList worn={looks.профиль} dim={!looks.подписка} busy={busy?.startsWith('профиль:') ? busy.slice(8) : null} onRemove={(kind) => void change(`профиль:${kind}`, { kind, item: null })} />
      {looks.серверы.map((guild) => (
        <div key={guild.guildId}>
          <h4>На сервере «{guild.guildName}»</h4>
          <WornList worn={guild.надето} dim={!looks.подписка} busy={busy?.startsWith(`${guild.guildId}:`) ? busy.slice(guild.guildId.length + 1) : null} onRemove={(kind) => void change(`${guild.guildId}:${kind}`, { kind, item: null, guildId: guild.guildId })} />
        </div>
      ))}
      <h4>Надеть в профиле</h4>
      {!looks.подписка ? <p className="admin-muted">Подписки нет: надетое сохранится, но другим не будет видно, пока её не выдадут.</p> : null}
      <PutOn running={busy !== null} putting={busy === 'надеть'} onPut={(kind, item) => void change('надеть', { kind, item })} />
      {error ? <p className="admin-error" role="alert">{error}</p> : null}
    </section>
  );
}
