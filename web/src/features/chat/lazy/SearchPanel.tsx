// Message search: the results column with its field, its phone sheet, and the filters window.
export { SearchResults, подписьЧисла } from '../search/SearchResults';
export { SearchSheet } from '../search/SearchSheet';
export { SearchField as SearchDropdown } from '../search/SearchField';
export { SearchFiltersModal } from '../search/SearchFiltersModal';
