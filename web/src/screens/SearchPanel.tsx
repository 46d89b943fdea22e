// Message search, in its plain form.
import { MagnifyingGlass } from '@phosphor-icons/react';
import { ScreenPlaceholder } from './ScreenPlaceholder';

export const SearchDropdown = () => null;
export const SearchFiltersModal = () => null;
export function SearchResults() {
  return <ScreenPlaceholder icon={<MagnifyingGlass size={36} />} title="Поиск по сообщениям" />;
}
