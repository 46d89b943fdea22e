// Message search: the results column with its field, and the filters window.
export { SearchResults, подписьЧисла } from '../chat/search/SearchResults';
export { SearchField as SearchDropdown } from '../chat/search/SearchField';
export { SearchFiltersModal } from '../chat/search/SearchFiltersModal';
