// A system toast from any module: results of the user's own actions, refusals, notices.
import { showToast } from '../store';

export type Tone = 'отказ' | 'успех' | 'сведение';
let counter = 0;

export function notice(text: string, where: string, tone: Tone = 'сведение'): void {
  counter += 1;
  showToast({
    id: `notice-${Date.now()}-${counter}`,
    вид: 'служебное',
    тон: tone,
    authorName: tone === 'отказ' ? 'Не получилось' : 'Оповещение',
    authorAvatar: null,
    preview: text,
    where,
  });
}
