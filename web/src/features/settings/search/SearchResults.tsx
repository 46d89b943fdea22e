// The results of a settings search: the status, the offers to retry or to search a suggestion, and
// the hits grouped by page.
import type { Hit } from './engine';
import { excerpt, Marked } from './Marked';
import { moreText } from './resultTexts';
import type { SettingsSearch } from './useSettingsSearch';

interface Props {
  search: SettingsSearch;
  listId: string;
  fieldFocused: boolean;
  onChoose: (row: number) => void;
}

const KIND_MARK: Partial<Record<Hit['запись']['вид'], string>> = { раздел: 'страница', подраздел: 'подраздел' };

function HitRow({ hit }: { hit: Hit }) {
  const { запись, подсветка } = hit;
  const description = запись.описание ? excerpt(запись.описание, подсветка.описание) : null;
  return (
    <>
      <span className="settings-hit-label">
        <Marked text={запись.подпись} ranges={подсветка.подпись} />
      </span>
      {KIND_MARK[запись.вид] ? <span className="settings-hit-kind">{KIND_MARK[запись.вид]}</span> : null}
      {запись.подраздел ? (
        <span className="settings-hit-heading">
          <Marked text={запись.подраздел} ranges={подсветка.подраздел} />
        </span>
      ) : null}
      {запись.когда ? <span className="settings-hit-when">появляется, когда {запись.когда}</span> : null}
      {description ? (
        <span className="settings-hit-desc">
          <Marked text={description.text} ranges={description.ranges} />
        </span>
      ) : null}
    </>
  );
}

export function SearchResults({ search, listId, fieldFocused, onChoose }: Props) {
  const texts = search.texts;
  if (!texts) return null;
  const rowOf = new Map(search.строки.map((line, at) => [line, at]));
  return (
    <div className="settings-results">
      <p className="settings-results-status" aria-hidden="true">
        {texts.статус}
      </p>
      <p className="sr-only" role="status">
        {texts.spoken}
      </p>
      {texts.explanation ? <p className="settings-results-note">{texts.explanation}</p> : null}
      {texts.повторить ? (
        <button type="button" className="button" onClick={search.повторить}>
          Повторить
        </button>
      ) : null}
      {texts.искать ? (
        <button type="button" className="button" onClick={() => search.type(texts.искать!)}>
          Искать «{texts.искать}»
        </button>
      ) : null}
      {search.группы.length > 0 ? (
        <div id={listId} role="listbox" aria-label="Найденные настройки" className="settings-results-list">
          {search.группы.map((группа) => (
            <div key={группа.раздел} role="group" aria-label={группа.страница} className="settings-results-group">
              <h3 className="settings-results-page" aria-hidden="true">
                {группа.страница}
              </h3>
              {search.строки
                .filter((line) => (line.вид === 'hit' ? line.hit.запись.раздел : line.группа.раздел) === группа.раздел)
                .map((line) => {
                  const at = rowOf.get(line) ?? 0;
                  const active = search.active === at;
                  return (
                    <div
                      key={line.вид === 'hit' ? `${line.hit.запись.вид}-${line.hit.запись.подпись}-${line.hit.запись.номер}-${at}` : 'ещё'}
                      id={`${listId}-${at}`}
                      role="option"
                      aria-selected={active}
                      className={`settings-hit${line.вид === 'ещё' ? ' more' : ''}`}
                      onMouseDown={(event) => event.preventDefault()}
                      onClick={() => onChoose(at)}
                    >
                      {line.вид === 'hit' ? <HitRow hit={line.hit} /> : moreText(line.группа)}
                      {at === 0 && fieldFocused && search.active < 0 ? <kbd className="settings-hit-enter">Enter</kbd> : null}
                    </div>
                  );
                })}
            </div>
          ))}
        </div>
      ) : null}
    </div>
  );
}
