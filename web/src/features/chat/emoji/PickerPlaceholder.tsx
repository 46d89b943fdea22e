// What stands at the picker's place while its module loads.
import { anchoredPlacement } from './anchoredPlacement';
import { PICKER_SIZE } from './pickerSize';

export function PickerPlaceholder({ at }: { at: { x: number; y: number } }) {
  const place = anchoredPlacement(at, PICKER_SIZE, { width: window.innerWidth, height: window.innerHeight });
  return (
    <div className="emoji-picker emoji-picker-waiting" style={place} role="status">
      <span className="sr-only">Открываем эмодзи…</span>
    </div>
  );
}
