// The card over the whole chat while files are dragged onto it: what a drop would attach, or why
// nothing can be attached here.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import * as store from '../../../store';
import { atMostPhrase, decideAdd, filesWord, type AddDecision } from './addDecision';
import { attachFiles, type AttachContext } from './attach';
import './dropOverlay.css';

const INNER_DRAG = 'application/x-quorin-inner';
const LEAVE_MS = 80;
const LAST_OVER_MS = 1000;

const REFUSED: Record<string, [string, (limit: number) => string]> = {
  'чтение': ['В этом канале можно только читать', () => 'Файлы сюда не прикрепить.'],
  'тайм-аут': ['Вы в тайм-ауте на этом сервере', () => 'Прикрепить файлы можно будет, когда он закончится.'],
  'право': ['В этом канале нельзя прикреплять файлы', () => 'Отправьте их в другой канал или в личные сообщения.'],
  'загрузка': ['Дождитесь окончания загрузки', () => 'Файлы прикрепляются по очереди. Следующие можно будет добавить после.'],
  'полно': ['Больше вложений не поместится', (limit) => `В одно сообщение помещается ${atMostPhrase(limit)}.`],
};

const carriesFiles = (data: DataTransfer | null) => !!data && [...data.types].includes('Files') && ![...data.types].includes(INNER_DRAG);
const fileCount = (data: DataTransfer) => [...data.items].filter((item) => item.kind === 'file').length || data.files.length;

export function decisionFor(context: AttachContext, files: number): AddDecision {
  const app = store.useApp.getState();
  return decideAdd({
    readOnly: context.readOnly,
    timedOut: context.timedOut,
    mayAttach: context.mayAttach,
    uploading: Boolean(app.uploading[context.channelId]) || (app.едущие[context.channelId] ?? []).length > 0,
    staged: (app.staged[context.channelId] ?? []).length,
    limit: context.limit,
    files,
  });
}

/** "к сообщению в #общий" or "к сообщению в разговоре «Алиса»". */
export const dropPlace = (name: string, direct: boolean) => `к сообщению ${direct ? `в разговоре «${name}»` : `в #${name}`}`;

export function DropOverlay({ context, anchor, placeName, direct }: { context: AttachContext; anchor: HTMLElement | null; placeName: string; direct: boolean }) {
  const [shown, setShown] = useState<{ decision: AddDecision; files: number } | null>(null);
  const chat = anchor?.closest<HTMLElement>('.chat') ?? null;
  const live = useRef(context);
  useLayoutEffect(() => {
    live.current = context;
  }, [context]);

  useEffect(() => {
    if (!chat) return;
    let leave: ReturnType<typeof setTimeout> | null = null;
    let last: ReturnType<typeof setTimeout> | null = null;
    const clear = () => {
      if (leave) clearTimeout(leave);
      if (last) clearTimeout(last);
      leave = last = null;
    };
    const hide = () => (clear(), setShown(null));
    const onOver = (event: DragEvent) => {
      if (!carriesFiles(event.dataTransfer) || (event.target as Element).closest?.('[data-зона-броска]')) return;
      event.preventDefault();
      const files = fileCount(event.dataTransfer!);
      const decision = decisionFor(live.current, files);
      event.dataTransfer!.dropEffect = decision.ok ? 'copy' : 'none';
      clear();
      last = setTimeout(hide, LAST_OVER_MS);
      setShown((before) => (before && before.files === files && JSON.stringify(before.decision) === JSON.stringify(decision) ? before : { decision, files }));
    };
    const onLeave = (event: DragEvent) => {
      if (event.relatedTarget instanceof Node && chat.contains(event.relatedTarget)) return;
      if (leave) clearTimeout(leave);
      leave = setTimeout(hide, LEAVE_MS);
    };
    const onDrop = (event: DragEvent) => {
      if (!carriesFiles(event.dataTransfer) || (event.target as Element).closest?.('[data-зона-броска]')) return;
      event.preventDefault();
      hide();
      const files = [...event.dataTransfer!.files];
      if (files.length > 0 && decisionFor(live.current, files.length).ok) void attachFiles(live.current, files);
    };
    chat.addEventListener('dragenter', onOver);
    chat.addEventListener('dragover', onOver);
    chat.addEventListener('dragleave', onLeave);
    chat.addEventListener('drop', onDrop);
    return () => {
      clear();
      chat.removeEventListener('dragenter', onOver);
      chat.removeEventListener('dragover', onOver);
      chat.removeEventListener('dragleave', onLeave);
      chat.removeEventListener('drop', onDrop);
    };
  }, [chat]);

  if (!shown || !chat) return null;
  const { decision, files } = shown;
  let card;
  if (decision.ok) {
    const fits = decision.влезет;
    const count =
      files > 0 && fits < files
        ? `${fits === 1 ? 'Поместится только первый' : `Поместятся первые ${fits}`} из ${files}: в одно сообщение входит ${atMostPhrase(context.limit)}`
        : `${files || fits} ${filesWord(files || fits)}`;
    card = (
      <>
        <strong>Отпустите, чтобы прикрепить</strong>
        <span>{dropPlace(placeName, direct)}</span>
        <span>{count}</span>
      </>
    );
  } else {
    const [heading, line] = REFUSED[decision.why];
    card = (
      <>
        <strong>{heading}</strong>
        <span>{line(context.limit)}</span>
      </>
    );
  }
  return createPortal(
    <div className="drop-overlay" data-allowed={decision.ok ? '' : undefined} aria-live="polite">
      <div className="drop-card">{card}</div>
    </div>,
    chat,
  );
}
