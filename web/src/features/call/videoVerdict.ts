// The quality popup's line about shared screens: whose side holds the picture back, the sharer's
// (their announced limit) or this viewer's (the worst received picture), in plain words.
export interface ReceiveVerdict {
  вид: 'молчим' | 'не-идёт' | 'сеть' | 'машина' | 'не-знаю';
  слова: string;
}

export interface SharerVerdict {
  text: string;
  side: 'both' | 'theirs' | 'yours' | 'nobody';
}

export interface VideoNote {
  text: string;
  mark: string;
}

const receiveVerdictOf = (value: unknown): ReceiveVerdict | null => {
  if (!value || typeof value !== 'object') return null;
  const { вид, слова } = value as Partial<ReceiveVerdict>;
  return typeof вид === 'string' && typeof слова === 'string' ? { вид, слова } : null;
};

/** The receive words told after the sharer's own: without the sharer's name, "картинка" in lower case. */
function asContinuation(words: string, sharer: string): string {
  const own = words.startsWith(`${sharer}: `) ? words.slice(sharer.length + 2) : words;
  return own.startsWith('К') ? `к${own.slice(1)}` : own;
}

export function sharerVerdict(limit: string | null, sharer: string | null, receive: ReceiveVerdict | null): SharerVerdict {
  const name = sharer || 'автор показа';
  const viewerTrouble = receive !== null && (receive.вид === 'сеть' || receive.вид === 'машина') ? receive.слова : null;
  const also = viewerTrouble === null ? null : `. И у вас при этом ${asContinuation(viewerTrouble, name)}`;
  const [reason, encoding] = (limit ?? '').split('/');
  if (reason === 'cpu') {
    const head = `${name}: не хватает мощности процессора${encoding === 'sw' ? ', а видеокарта показ не кодирует' : ''}`;
    return also ? { text: head + also, side: 'both' } : { text: `${head}. У вас приём в порядке — можно попросить понизить качество показа`, side: 'theirs' };
  }
  if (reason === 'bandwidth') {
    const head = `${name}: не хватает скорости отдачи`;
    return also ? { text: head + also, side: 'both' } : { text: `${head} — у вас приём в порядке`, side: 'theirs' };
  }
  if (reason === 'other') return { text: `${name}: показ упёрся, но браузер не сказал во что`, side: 'theirs' };
  if (viewerTrouble !== null) return { text: `${viewerTrouble} У показывающего запас есть — дело на вашей стороне`, side: 'yours' };
  return { text: 'Беды не видно: у показывающего запас есть, приём без замираний', side: 'nobody' };
}

interface Sharing {
  identity: string;
  sharingScreen: boolean;
  isLocal: boolean;
  sharePinch?: string | null;
}

/** The popup's video line: the first remote sharer's verdict, else the received picture's own. */
export function videoNote(participants: readonly Sharing[], received: unknown, nameOf: (identity: string) => string | null): VideoNote | null {
  const receive = receiveVerdictOf(received);
  const sharer = participants.find((participant) => participant.sharingScreen && !participant.isLocal);
  if (sharer) {
    const verdict = sharerVerdict(sharer.sharePinch ?? null, nameOf(sharer.identity), receive);
    return verdict.side === 'nobody' ? null : { text: verdict.text, mark: verdict.side === 'theirs' ? 'машина' : 'сеть' };
  }
  return receive && receive.вид !== 'молчим' ? { text: receive.слова, mark: receive.вид } : null;
}
