// The icon of an attachment by its kind: video, audio, or any other file.
import { FileAudio, FileText, FileVideo } from '@phosphor-icons/react';
import { видВложения } from '../shared/attachments';

type Attachment = Parameters<typeof видВложения>[0];

export function FileKindIcon({ вложение, size = 24 }: { вложение: Attachment; size?: number }) {
  const kind = видВложения(вложение);
  const Icon = kind === 'video' ? FileVideo : kind === 'audio' ? FileAudio : FileText;
  return <Icon size={size} aria-hidden="true" data-kind={kind} />;
}
