// Dropping or pasting a single picture onto an image target (an icon, a banner, an emoji). The
// state says whether the dragged files would be taken; a drag that leaves without a word (the
// browser sends no leave when the window loses it) clears within a second.
import { useCallback, useEffect, useRef, useState, type ClipboardEvent, type DragEvent } from 'react';

export type ImageDropState = 'можно' | 'нельзя' | null;

const INNER_DRAG = 'application/x-quorin-inner';
const LEAVE_MS = 80;
const SILENT_MS = 1000;

const carriesFiles = (transfer: DataTransfer | null) => !!transfer && [...transfer.types].includes('Files') && ![...transfer.types].includes(INNER_DRAG);
const carriesImage = (transfer: DataTransfer) => [...transfer.items].some((item) => item.kind === 'file' && item.type.startsWith('image/'));
const firstImage = (files: Iterable<File>) => [...files].find((file) => file.type.startsWith('image/')) ?? null;

function clipboardFiles(transfer: DataTransfer): File[] {
  const fromItems = [...transfer.items].flatMap((item) => (item.kind === 'file' ? [item.getAsFile()].filter((file): file is File => file !== null) : []));
  return transfer.files.length > fromItems.length ? [...transfer.files] : fromItems;
}

export interface ImageDrop {
  бросок: ImageDropState;
  свойства: {
    onDragEnter(event: DragEvent): void;
    onDragOver(event: DragEvent): void;
    onDragLeave(event: DragEvent): void;
    onDrop(event: DragEvent): void;
    onPaste(event: ClipboardEvent): void;
    'data-бросок'?: 'можно' | 'нельзя';
  };
}

export function useImageDrop(onFile: (file: File) => void, enabled = true): ImageDrop {
  const [state, setState] = useState<ImageDropState>(null);
  const leaveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const silentTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const clearTimers = useCallback(() => {
    if (leaveTimer.current) clearTimeout(leaveTimer.current);
    if (silentTimer.current) clearTimeout(silentTimer.current);
    leaveTimer.current = silentTimer.current = null;
  }, []);
  useEffect(() => clearTimers, [clearTimers]);

  const over = useCallback(
    (event: DragEvent) => {
      if (!carriesFiles(event.dataTransfer)) return;
      event.preventDefault();
      const allowed = enabled && carriesImage(event.dataTransfer);
      event.dataTransfer.dropEffect = allowed ? 'copy' : 'none';
      clearTimers();
      silentTimer.current = setTimeout(() => setState(null), SILENT_MS);
      setState(allowed ? 'можно' : 'нельзя');
    },
    [clearTimers, enabled],
  );

  const leave = useCallback(
    (event: DragEvent) => {
      if (!carriesFiles(event.dataTransfer)) return;
      if (leaveTimer.current) clearTimeout(leaveTimer.current);
      leaveTimer.current = setTimeout(() => {
        clearTimers();
        setState(null);
      }, LEAVE_MS);
    },
    [clearTimers],
  );

  const drop = useCallback(
    (event: DragEvent) => {
      if (!carriesFiles(event.dataTransfer)) return;
      event.preventDefault();
      clearTimers();
      setState(null);
      const file = enabled ? firstImage(event.dataTransfer.files) : null;
      if (file) onFile(file);
    },
    [clearTimers, enabled, onFile],
  );

  const paste = useCallback(
    (event: ClipboardEvent) => {
      if (!enabled || !event.clipboardData) return;
      const file = firstImage(clipboardFiles(event.clipboardData));
      if (!file) return;
      event.preventDefault();
      onFile(file);
    },
    [enabled, onFile],
  );

  return {
    бросок: state,
    свойства: { onDragEnter: over, onDragOver: over, onDragLeave: leave, onDrop: drop, onPaste: paste, 'data-бросок': state ?? undefined },
  };
}
