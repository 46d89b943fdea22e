// Message search: the results column with its field, its phone sheet, and the filters window.
export { SearchResults, подписьЧисла } from '../chat/search/SearchResults';
export { SearchSheet } from '../chat/search/SearchSheet';
export { SearchField as SearchDropdown } from '../chat/search/SearchField';
export { SearchFiltersModal } from '../chat/search/SearchFiltersModal';
