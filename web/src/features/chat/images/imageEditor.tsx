// One crop-editor session at a time in the page: the picture is prepared, the cropper chunk is
// loaded and shown, and the session settles exactly once with the crop, nothing, or a refusal.
import { useCallback, useEffect, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { loadChunk } from '../../../kit/chunks';
import { encodeImageTransform } from '../../../shared/messages';
import { AttachmentDetailsFields, type AttachmentDetails } from '../staging/AttachmentDetailsFields';
import { cleanDescription, fitFileName, NAME_TOO_LONG, splitName } from '../staging/attachmentDetails';
import type { AvatarCropperProps } from './AvatarCropper';
import { pictureCodec } from './imageCodec';
import { prepareImage, type PreparedImage } from './prepareImage';

export const EDITOR_TEXTS = {
  busy: 'Редактор изображения уже занят. Завершите текущую правку.',
  preparing: 'Подготовка изображения уже идёт. Попробуйте после её завершения.',
  unprepared: 'Не удалось подготовить изображение. Подойдут PNG, JPEG, GIF и WebP в пределах размера загрузки.',
  apng: 'APNG с анимацией здесь пока не редактируется. Выберите GIF/WebP или статичное изображение.',
  noChunk: 'Не удалось открыть редактор изображения. Попробуйте ещё раз.',
  badCrop: 'Область обрезки некорректна. Откройте редактор заново.',
  loading: 'Загрузка редактора…',
} as const;

export interface EditOptions {
  maxBytes: number;
  supportsApng?: boolean;
  allowFullImage?: boolean;
  /** Width ÷ height; without it the frame's aspect is free. */
  aspect?: number;
  shape?: 'circle' | 'rect';
  title?: string;
  attachment?: { name: string; description?: string; spoiler?: boolean };
  outWidth?: number;
}

export interface EditMetadata {
  name: string;
  description?: string;
  spoiler?: true;
}

export type EditResult = { file: File; preview: File; editToken?: string; metadata?: EditMetadata } | { error: string; reason?: 'busy' };

interface Session {
  prepared: PreparedImage;
  options: EditOptions;
  Cropper: ComponentType<AvatarCropperProps> | null;
  settle: (result: EditResult | null) => void;
}

let sessionOpen = false;

function EditorHost({ session }: { session: Session }) {
  const { prepared, options, Cropper, settle } = session;
  const sourceName = options.attachment?.name ?? '';
  const [details, setDetails] = useState<AttachmentDetails>(() => ({
    base: splitName(sourceName)[0],
    description: options.attachment?.description ?? '',
    spoiler: options.attachment?.spoiler === true,
  }));
  // A cancel while the cropper works waits for it to finish, and then wins.
  const transforming = useRef(false);
  const cancelled = useRef(false);
  if (!Cropper) return <p className="cropper-loading" role="status">{EDITOR_TEXTS.loading}</p>;
  const beforeTransform = () => {
    transforming.current = true;
    return {
      current: () => !cancelled.current,
      returned: () => {
        transforming.current = false;
        if (cancelled.current) settle(null);
      },
    };
  };
  const onCancel = () => {
    cancelled.current = true;
    if (!transforming.current) settle(null);
  };
  const animated = prepared.animated && !prepared.apng;
  const onCropped: AvatarCropperProps['onCropped'] = (_file, rect, cropped) => {
    const editToken = animated ? encodeImageTransform(rect) : undefined;
    if (editToken === null) return settle({ error: EDITOR_TEXTS.badCrop });
    let metadata: EditMetadata | undefined;
    if (options.attachment) {
      const name = fitFileName(details.base, sourceName);
      if (name === null) return settle({ error: NAME_TOO_LONG });
      const description = cleanDescription(details.description);
      metadata = { name, ...(description ? { description } : {}), ...(details.spoiler ? { spoiler: true as const } : {}) };
    }
    settle({ file: animated || prepared.apng ? prepared.original : cropped, preview: cropped, ...(editToken ? { editToken } : {}), ...(metadata ? { metadata } : {}) });
  };
  return (
    <Cropper
      file={prepared.poster}
      animatedOriginal={animated ? prepared.original : undefined}
      preserveOnly={prepared.apng}
      allowFullImage={options.allowFullImage ?? true}
      freeAspect={options.aspect === undefined}
      aspect={options.aspect ?? prepared.width / prepared.height}
      shape={options.shape ?? 'rect'}
      title={options.title}
      outWidth={options.outWidth ?? 1600}
      details={options.attachment ? <AttachmentDetailsFields value={details} sourceName={sourceName} onChange={setDetails} /> : undefined}
      beforeTransform={beforeTransform}
      onCropped={onCropped}
      onCancel={onCancel}
    />
  );
}

/** The editor session of a view: `edit` opens the cropper, `editor` is what to render while it is open. */
export function useImageEditor(): { edit(source: File | (() => Promise<File | string>), current: () => boolean, options: EditOptions): Promise<EditResult | null>; editor: ReactNode } {
  const [session, setSession] = useState<Session | null>(null);
  const mounted = useRef(true);
  const settleOpen = useRef<((result: EditResult | null) => void) | null>(null);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      settleOpen.current?.(null);
    };
  }, []);

  const edit = useCallback(async (source: File | (() => Promise<File | string>), current: () => boolean, options: EditOptions): Promise<EditResult | null> => {
    if (sessionOpen) return { error: EDITOR_TEXTS.busy, reason: 'busy' };
    sessionOpen = true;
    const alive = () => mounted.current && current();
    let settled = false;
    let resolveSession: (result: EditResult | null) => void = () => undefined;
    const outcome = new Promise<EditResult | null>((resolve) => (resolveSession = resolve));
    const settle = (result: EditResult | null) => {
      if (settled) return;
      settled = true;
      sessionOpen = false;
      settleOpen.current = null;
      if (mounted.current) setSession(null);
      resolveSession(result);
    };
    settleOpen.current = settle;
    const file = typeof source === 'function' ? await source() : source;
    if (typeof file === 'string') return (settle({ error: file }), outcome);
    if (!alive()) return (settle(null), outcome);
    const prepared = await prepareImage(file, alive, { maxBytes: options.maxBytes }, pictureCodec());
    if (!alive()) return (settle(null), outcome);
    if (prepared === 'busy') return (settle({ error: EDITOR_TEXTS.preparing }), outcome);
    if (prepared === null || typeof prepared === 'string') return (settle({ error: EDITOR_TEXTS.unprepared }), outcome);
    if (prepared.apng && !options.supportsApng) return (settle({ error: EDITOR_TEXTS.apng }), outcome);
    setSession({ prepared, options, Cropper: null, settle });
    try {
      const module = (await loadChunk('обрезка')) as { AvatarCropper?: ComponentType<AvatarCropperProps> };
      if (!module.AvatarCropper) throw new Error('no cropper');
      if (!settled && alive()) setSession({ prepared, options, Cropper: module.AvatarCropper, settle });
      else settle(null);
    } catch {
      settle({ error: EDITOR_TEXTS.noChunk });
    }
    // A change of the signed-in user while the cropper is open ends the session without a result.
    const watch = setInterval(() => (settled ? clearInterval(watch) : !alive() && settle(null)), 500);
    return outcome;
  }, []);

  return { edit, editor: session ? <EditorHost session={session} /> : null };
}
