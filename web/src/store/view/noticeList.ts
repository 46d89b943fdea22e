// The service's notices shown to the user.
import { setView } from './setView';
import type { ViewState } from './slice';

export const setNotices = (notices: ViewState['notices']): void => setView({ notices });

export const dropNotice = (id: string): void => setView((state) => ({ notices: state.notices.filter((notice) => notice.id !== id) }));
