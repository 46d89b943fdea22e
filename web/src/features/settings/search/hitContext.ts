// The hit the frame is going to, offered to the page so that it can open the inner tab named by
// `вкладка` or reveal a conditional block before the frame looks for the element.
import { createContext, useContext } from 'react';
import type { SearchRecord } from './records';

export const SearchHitContext = createContext<{ запись: SearchRecord; n: number } | null>(null);
export const useSearchHit = () => useContext(SearchHitContext);
