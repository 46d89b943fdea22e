// Message search on a phone: the field and the results in a full-screen window with a way back.
import { Modal } from '../../../kit/Modal';
import { SearchResults, type SearchResultsProps } from './SearchResults';
import { открытьЛист } from './searchState';

export function SearchSheet(props: Omit<SearchResultsProps, 'лист'>) {
  const close = () => {
    открытьЛист(false);
    props.onClose();
  };
  return (
    <Modal title="Поиск по сообщениям" безШапки className="search-sheet" bodyClass="search-sheet-body" фокусСначала="поле" onClose={close}>
      <SearchResults {...props} onClose={close} лист />
    </Modal>
  );
}
