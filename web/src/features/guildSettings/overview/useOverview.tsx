// The window's overview draft: its editor, kept for the window's life; the right and the session it
// depends on; the merge of a confirmed save into the store; and the icon's crop and upload, where
// only the latest choice counts.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useStore } from 'zustand';
import { chunkPart } from '../../../kit/chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import { запрос } from '../../../services/api/apiClient';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import { UPLOAD_PATH } from '../../../shared/wire/common';
import type { GuildDetail } from '../../../shared/wire/guilds';
import { isUploadFail, showToast, uploadImage, uploadRefusalText, useApp } from '../../../store';
import { mergeIntoGuild, mergeIntoListEntry } from './mergeConfirmation';
import { createOverviewEditor, derived, type OverviewEditor } from './overviewEditor';

const Cropper = chunkPart<{ file: File; shape: 'circle' | 'rect'; title: string; onCropped: (file: File, rect: unknown, cropped: File) => void; onCancel: () => void }>('обрезка', 'AvatarCropper');

export const ICON_TEXTS = {
  unconfirmed: 'Не удалось подтвердить загрузку значка. Выберите изображение заново.',
  thrown: 'Не удалось загрузить значок. Выберите изображение заново.',
} as const;

type Access = 'ok' | 'no-right' | 'no-session';

function iconToast(text: string): void {
  showToast({ id: 'guild-icon-upload', вид: 'служебное', тон: 'отказ', authorName: 'значок сервера', preview: text });
}

export function useOverview(guild: GuildDetail, me: string, allowed: boolean) {
  const signedIn = useSession((state) => state.user?.steamId64 === me);
  const access: Access = !signedIn ? 'no-session' : allowed ? 'ok' : 'no-right';
  const latestAccess = useRef(access);
  latestAccess.current = access;
  const opened = useRef(guild);
  const [editor] = useState<OverviewEditor>(() =>
    createOverviewEditor({
      guildId: guild.id,
      request: запрос,
      access: () => latestAccess.current,
      onConfirmed: (overview, shown) => {
        if (latestAccess.current === 'no-session') return;
        useApp.setState((state) => ({
          guild: state.guild?.id === guild.id ? mergeIntoGuild(state.guild, overview, shown) : state.guild,
          guilds: state.guilds.map((entry) => (entry.id === guild.id ? mergeIntoListEntry(entry, overview, opened.current) : entry)),
        }));
        retireIcon();
      },
    }),
  );
  useEffect(() => {
    void editor.load('initial');
    return () => editor.retire();
  }, [editor]);
  useEffect(() => editor.accessChanged(), [editor, access]);

  // The icon: a chosen file goes to the cropper; its crop is uploaded; a newer choice retires the older.
  const [cropping, setCropping] = useState<File | null>(null);
  const [uploading, setUploading] = useState(false);
  const choice = useRef(0);
  const retireIcon = () => {
    choice.current += 1;
    setCropping(null);
    setUploading(false);
  };
  useEffect(() => retireIcon, []);
  useEffect(retireIcon, [access]);

  const upload = async (cropped: File) => {
    const mine = ++choice.current;
    setCropping(null);
    setUploading(true);
    const owner = captureSessionOwner();
    const current = () => mine === choice.current && owner();
    try {
      const result = await uploadImage(cropped, 'лицо', undefined, owner);
      if (!current()) return;
      if (isUploadFail(result)) iconToast(uploadRefusalText(result, false));
      else if (typeof result.url !== 'string' || !UPLOAD_PATH.test(result.url)) iconToast(ICON_TEXTS.unconfirmed);
      else editor.edit({ icon: result.url });
    } catch {
      if (current()) iconToast(ICON_TEXTS.thrown);
    } finally {
      if (mine === choice.current) setUploading(false);
    }
  };

  const cropper: ReactNode = cropping ? (
    <PanelGuard название="Обрезка значка" ждём={null}>
      <Cropper file={cropping} shape="circle" title="Значок сервера" onCropped={(_file, _rect, cropped) => void upload(cropped)} onCancel={() => setCropping(null)} />
    </PanelGuard>
  ) : null;

  const state = useStore(editor);
  const flags = derived(state, access);
  return {
    editor,
    access,
    state,
    flags,
    upload: {
      busy: uploading || cropping !== null,
      choose: (file: File) => {
        choice.current += 1;
        setUploading(false);
        setCropping(file);
      },
    },
    retireIcon,
    cropper,
  };
}

export type OverviewHandle = ReturnType<typeof useOverview>;
