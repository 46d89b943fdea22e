// Sign-out: the view's fields go back to their initial values.
import { setApp } from '../core/useApp';
import { initialViewState } from './slice';

export function resetView(): void {
  setApp(initialViewState());
}
