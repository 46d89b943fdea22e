// The words of system lines: calls, members, boosts and group changes, as pieces that the row draws
// (plain text, bold names, the author as a profile button).
import { склонение } from '../../../shared/text';

export type Piece = { text: string } | { bold: string } | { author: string };

export function callDuration(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  if (s < 60) return `${s} сек`;
  const hours = Math.floor(s / 3600);
  const minutes = Math.floor((s % 3600) / 60);
  if (hours > 0) return `${hours} ч ${minutes} мин`;
  const rest = s % 60;
  return rest === 0 ? `${minutes} мин` : `${minutes} мин ${rest} сек`;
}

/** At most three names in bold; more end with "и ещё N человек(а)". */
export function namesPieces(names: readonly string[]): Piece[] {
  const shown = names.slice(0, 3);
  const pieces: Piece[] = [];
  shown.forEach((name, index) => {
    if (index > 0) pieces.push({ text: index === shown.length - 1 && names.length <= 3 ? ' и ' : ', ' });
    pieces.push({ bold: name });
  });
  const more = names.length - shown.length;
  if (more > 0) pieces.push({ text: ` и ещё ${more} ${склонение(more, ['человека', 'человека', 'человек'])}` });
  return pieces;
}

export interface SystemInput {
  kind: string;
  content: string;
  authorName: string;
  mine: boolean;
  /** A call this user missed. */
  missedByMe: boolean;
}

export interface SystemLine {
  pieces: Piece[];
  missed: boolean;
}

export function systemLine({ kind, content, authorName, mine, missedByMe }: SystemInput): SystemLine {
  if (kind === 'call:start') return { pieces: [{ author: authorName }, { text: ' начал(а) звонок' }], missed: false };
  if (kind === 'call:missed') return { pieces: [{ text: mine ? 'Звонок без ответа' : 'Пропущенный звонок' }], missed: true };
  if (kind.startsWith('call:')) {
    const duration = callDuration(Number(content) || 0);
    return missedByMe ? { pieces: [{ text: `Пропущенный звонок · ${duration}` }], missed: true } : { pieces: [{ text: `Звонок завершён · ${duration}` }], missed: false };
  }
  if (kind.startsWith('member:')) {
    const verb = kind === 'member:kick' ? 'удалён(а) с сервера' : kind === 'member:leave' ? 'больше не на сервере' : 'теперь на сервере';
    return { pieces: [{ author: authorName }, { text: ` ${verb}` }], missed: false };
  }
  if (kind.startsWith('boost:')) return { pieces: [{ text: 'Сервер вышел на ' }, { bold: content }, { text: ' — открытое досталось всем' }], missed: false };
  const lines = content.split('\n').map((line) => line.trim()).filter(Boolean);
  const actor = authorName || lines[0] || 'Кто-то';
  switch (kind) {
    case 'group:add':
      return { pieces: [{ text: `${actor} добавил(а) ` }, ...namesPieces(lines)], missed: false };
    case 'group:kick':
      return { pieces: [{ text: `${actor} удалил(а) ` }, ...namesPieces(lines), { text: ' из группы' }], missed: false };
    case 'group:leave':
      return { pieces: [{ text: `${actor} покинул(а) группу` }], missed: false };
    case 'group:rename':
      return { pieces: [{ text: `${actor} переименовал(а) группу в ` }, content.trim() ? { bold: content.trim() } : { text: 'без названия' }], missed: false };
    case 'group:icon':
      return { pieces: [{ text: `${actor} сменил(а) картинку группы` }], missed: false };
    case 'group:owner':
      return { pieces: [{ text: 'Группой владеет ' }, content.trim() ? { bold: content.trim() } : { text: 'никто' }], missed: false };
  }
  return { pieces: [{ text: content }], missed: false };
}
