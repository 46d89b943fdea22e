// The search field of a settings frame, with its keys: arrows move the active option, Enter chooses,
// Escape clears the query and keeps focus here.
import { MagnifyingGlass, X } from '@phosphor-icons/react';
import { forwardRef, type KeyboardEvent } from 'react';
import type { SettingsSearch } from './useSettingsSearch';

interface Props {
  search: SettingsSearch;
  placeholder: string;
  onChoose: (row: number) => void;
  listId: string;
}

export const SearchField = forwardRef<HTMLInputElement, Props>(function SearchField({ search, placeholder, onChoose, listId }, ref) {
  const keys = (event: KeyboardEvent<HTMLInputElement>) => {
    const hasQuery = search.запрос.trim() !== '';
    if (event.key === 'Escape' && search.запрос !== '') {
      event.preventDefault();
      event.stopPropagation();
      search.type('');
      return;
    }
    if (!hasQuery) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (!search.open) search.открыть(true);
      else search.move(event.key === 'ArrowDown' ? 1 : -1);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (!search.open) search.открыть(true);
      else onChoose(Math.max(0, search.active));
    }
  };
  return (
    <div className="settings-search" role="search">
      <MagnifyingGlass size={16} aria-hidden="true" className="settings-search-icon" />
      <input
        ref={ref}
        type="search"
        className="settings-search-field"
        aria-label="Поиск по настройкам"
        placeholder={placeholder}
        value={search.запрос}
        role="combobox"
        aria-expanded={search.open}
        aria-controls={listId}
        aria-activedescendant={search.open && search.active >= 0 ? `${listId}-${search.active}` : undefined}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => search.type(event.target.value)}
        onKeyDown={keys}
      />
      {search.запрос !== '' ? (
        <button type="button" className="settings-search-clear" aria-label="Очистить поиск" onClick={() => search.type('')}>
          <X size={14} aria-hidden="true" />
        </button>
      ) : null}
    </div>
  );
});
