// The window's lazy parts, shown by the names the application's chunk table registers.
import type { ComponentProps } from 'react';
import { chunkPart } from '../kit/chunks';
import type { ShortcutList as ShortcutListView, ShortcutsModal as ShortcutsModalView } from './shortcuts/ShortcutList';

export const ShortcutsModal = chunkPart<ComponentProps<typeof ShortcutsModalView>>('сочетания', 'ShortcutsModal');
export const ShortcutList = chunkPart<ComponentProps<typeof ShortcutListView> & object>('сочетания', 'ShortcutList');
