// The records the stores keep.
import type { WireMessage } from '../../shared/wire/chat';

export interface UploadTile {
  ключ: string;
  имя: string;
  kind: string;
  показ: string | null;
  состояние: 'ждёт' | 'едет' | 'готово' | 'ошибка';
  вложение?: Record<string, unknown>;
  причина?: string;
  повторяемо?: boolean;
}

export interface MessageUpload {
  готовыеДо: Record<string, unknown>[];
  плитки: UploadTile[];
  ответНа: Message | null;
  упоминания: string[];
}

export interface Message extends Omit<WireMessage, 'attachments' | 'replyTo' | 'reactions'> {
  attachments: Record<string, unknown>[];
  reactions: { emoji: string; count?: number; mine?: boolean; users?: string[] }[];
  replyTo: (Record<string, unknown> & { id: string; deleted?: boolean }) | null;
  pending?: boolean;
  failed?: boolean;
  finalFail?: string;
  загрузка?: MessageUpload;
  reactionUnavailable?: boolean;
}

export interface Toast {
  id: string;
  вид?: 'служебное';
  тон?: 'успех' | 'отказ' | 'сведение';
  authorName: string;
  authorAvatar?: string | null;
  authorSeed?: string;
  authorFrame?: string | null;
  preview: string;
  where?: string;
  target?: { kind: 'guild'; guildId: string; channelId: string } | { kind: 'dm'; dmId: string };
  действие?: { label: string; сделать: () => void };
  повторов?: number;
}

export interface VoiceUser {
  id: string;
  name: string;
  avatar?: string | null;
  muted: boolean;
  deafened: boolean;
  sharing: boolean;
  cam: boolean;
  srvMuted: boolean;
  srvDeafened: boolean;
  [field: string]: unknown;
}
