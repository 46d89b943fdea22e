// A picture chosen for the server profile is checked, prepared and framed to 16:9 before its
// receipts are made: one at a time, cancellable while it is prepared, retired when the page, the
// person or the level it started under is gone. A banner that really moves keeps its original.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { chunkPart } from '../../../kit/chunks';
import { captureSessionOwner } from '../../../services/session/useSession';
import { GUILD_PROFILE_MEDIA, оформлениеОткрыто } from '../../../shared/wire/guildProfile';
import { GUILD_BANNER_GUIDES, headerBytes, isAnimated, pictureCodec, prepareImage, readImageSize } from '../../chat';
import { choiceRefusal, frameOf, FRAMING_TEXTS, headerLies, sizeRefusal } from './pictureChecks';
import type { PictureKind, ProfileEditor } from './profileEditor';

interface CropperProps {
  file: File;
  animatedOriginal?: File;
  disableRotation?: boolean;
  aspect: number;
  shape: 'rect';
  outWidth: number;
  title: string;
  guides?: typeof GUILD_BANNER_GUIDES;
  onCropped: (file: File, rect: { x: number; y: number; w: number; h: number }, cropped: File) => void;
  onCancel: () => void;
}
const Cropper = chunkPart<CropperProps>('обрезка', 'AvatarCropper');

export const PICTURE_TITLES: Readonly<Record<PictureKind, string>> = { banner: 'Баннер сервера', inviteSplash: 'Фон приглашения' };

interface Framing {
  kind: PictureKind;
  still: File;
  moving: File | null;
  current(): boolean;
}

export interface PictureFraming {
  choose(kind: PictureKind, file: File): void;
  /** Stops the preparation that runs; its result is ignored when it ends. */
  cancel(): void;
  preparing: PictureKind | null;
  /** A picture is being prepared or framed: the page waits for it. */
  working: boolean;
  message: string | null;
  cropper: ReactNode;
}

export function usePictureFraming(editor: ProfileEditor, level: unknown): PictureFraming {
  const [preparing, setPreparing] = useState<PictureKind | null>(null);
  const [framing, setFraming] = useState<Framing | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const job = useRef(0);
  const levelNow = useRef(level);
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
      job.current += 1;
    };
  }, []);
  // A change of level retires what was started under the old one.
  useEffect(() => {
    if (levelNow.current === level) return;
    levelNow.current = level;
    job.current += 1;
    setPreparing(null);
    setFraming(null);
  }, [level]);

  const choose = async (kind: PictureKind, file: File) => {
    if (preparing) return setMessage(FRAMING_TEXTS.busy);
    if (framing || editor.getState().busy) return;
    const refused = choiceRefusal(kind, file);
    if (refused) return setMessage(refused);
    const mine = ++job.current;
    const owner = captureSessionOwner();
    const latest = () => open.current && job.current === mine;
    const current = () => latest() && owner();
    setMessage(null);
    editor.setState({ pictureError: null });
    setPreparing(kind);
    // The latest job always ends its preparation; a job of another session says nothing.
    const done = (text: string | null) => {
      if (!latest()) return;
      setPreparing(null);
      setMessage(owner() ? text : null);
    };
    try {
      const head = await headerBytes(file);
      const moves = kind === 'banner' && оформлениеОткрыто('animatedBanner', level) && (file.type === 'image/gif' || file.type === 'image/webp') && isAnimated(head);
      if (headerLies(kind, file.type, head)) return done(sizeRefusal(kind, null));
      const size = await readImageSize(file);
      const sizeText = sizeRefusal(moves ? 'animatedBanner' : kind, size) ?? (moves ? null : sizeRefusal(kind, size));
      if (sizeText) return done(sizeText);
      const codec = pictureCodec();
      if (!codec) return done(FRAMING_TEXTS.noCodec);
      const prepared = await prepareImage(file, current, { maxBytes: GUILD_PROFILE_MEDIA.maxBytes }, codec);
      if (!current()) return done(null);
      if (prepared === 'busy') return done(FRAMING_TEXTS.busy);
      // A decoded size other than the header's is a header that lied.
      if (prepared === null || typeof prepared === 'string' || !size || prepared.width !== size[0] || prepared.height !== size[1]) return done(FRAMING_TEXTS.failed);
      setPreparing(null);
      setFraming({ kind, still: moves ? prepared.poster : file, moving: moves ? file : null, current });
    } catch {
      done(FRAMING_TEXTS.failed);
    }
  };
  const cancel = () => {
    if (!preparing) return;
    job.current += 1;
    setPreparing(null);
    setMessage(FRAMING_TEXTS.cancelled);
  };

  const framed = (job: Framing, rect: { x: number; y: number; w: number; h: number }, cropped: File) => {
    setFraming(null);
    if (!job.current()) return;
    if (cropped.size > GUILD_PROFILE_MEDIA.maxBytes) return setMessage(FRAMING_TEXTS.tooHeavy);
    const still = new File([cropped], 'server-profile.webp', { type: cropped.type });
    void editor.choose(job.kind, still, job.moving ? { file: job.moving, frame: frameOf(rect) } : undefined);
  };
  const cropper = framing ? (
    <Cropper
      file={framing.still}
      animatedOriginal={framing.moving ?? undefined}
      disableRotation={framing.moving !== null}
      aspect={16 / 9}
      shape="rect"
      outWidth={GUILD_PROFILE_MEDIA.width}
      title={PICTURE_TITLES[framing.kind]}
      guides={framing.kind === 'banner' ? GUILD_BANNER_GUIDES : undefined}
      onCropped={(_file, rect, cropped) => framed(framing, rect, cropped)}
      onCancel={() => setFraming(null)}
    />
  ) : null;
  return { choose: (kind, file) => void choose(kind, file), cancel, preparing, working: preparing !== null || framing !== null, message, cropper };
}
