// A service toast from a settings page: its author names the area, its tone the outcome.
import { showToast } from '../../../store';

let counter = 0;

export function pageToast(author: string, text: string, where: string, tone: 'отказ' | 'успех' | 'сведение' = 'отказ'): void {
  counter += 1;
  showToast({ id: `settings-${author}-${counter}`, вид: 'служебное', тон: tone, authorName: author, authorAvatar: null, preview: text, where });
}
