// Sign-out: the view's fields go back to their initial values.
import { setView } from './setView';
import { initialViewState } from './slice';

export function resetView(): void {
  setView(initialViewState());
}
