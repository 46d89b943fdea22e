// The profile editor's window: the profile switcher on top, the account editor or one server's look
// below, and a close that waits while anything is unsaved.
import { useCallback, useMemo, useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { useSession } from '../../../services/session/useSession';
import { closeProfileEditor, useApp } from '../../../store';
import { ServerProfileEditor } from '../guildLook/ServerProfileEditor';
import { ProfileEditor } from './AccountEditor';
import { EditorChromeContext, type Chrome } from './editorChrome';
import { ProfileSwitcher } from './ProfileSwitcher';
import './profileEditor.css';

const SECTIONS = ['Бейджик', 'Аватар и украшение', 'Цвет баннера', 'Баннер профиля', 'Эффект профиля и рамка', 'Стиль отображаемого имени'];

export function ProfileEditorPlaceholder() {
  const steam = useSession((state) => state.user?.provider !== 'local');
  return (
    <div className="pe-skeleton" aria-busy="true">
      {SECTIONS.map((name) => <h4 key={name}>{name}</h4>)}
      {steam ? <p className="pe-muted">Аватар и имя приходят из Steam и меняются там.</p> : null}
      <div className="pe-card pe-card-ghost" />
      <div className="pe-tabs">{['Доска', 'Активность', 'Вишлист'].map((tab) => <span key={tab}>{tab}</span>)}</div>
    </div>
  );
}

export function ProfileEditorDialog({ onClose = closeProfileEditor }: { onClose?: () => void }) {
  const account = useSession((state) => state.user?.steamId64 ?? null);
  const nonce = useApp((state) => state.profileEditorNonce);
  const guilds = useApp((state) => state.guilds);
  const [guildId, setGuildId] = useState<string | null>(null);
  const [chrome, setChrome] = useState<Chrome>({ canClose: true });
  const [shake, setShake] = useState(0);
  const publish = useCallback((next: Chrome) => setChrome(next), []);
  const link = useMemo(() => ({ publish, shake }), [publish, shake]);
  const mayClose = () => {
    if (!chrome.canClose) setShake((count) => count + 1);
    return chrome.canClose;
  };
  const pick = (next: string | null) => {
    if (next === guildId || !mayClose()) return;
    setChrome({ canClose: true });
    setGuildId(next);
  };
  const guildName = guilds.find((guild) => guild.id === guildId)?.name ?? '';
  return (
    <Modal title={chrome.title ?? 'Основной профиль'} onClose={onClose} можноЗакрыть={mayClose} дрожь={shake} wide tall className={chrome.folded ? 'profile-editor pe-folded' : 'profile-editor'} поднять={nonce}>
      <ProfileSwitcher guildId={guildId} onPick={pick} />
      <EditorChromeContext.Provider value={link}>
        {account === null ? null : guildId === null ? (
          <ProfileEditor key={`${account}:${nonce}`} />
        ) : (
          <ServerProfileEditor key={`${account}:${guildId}:${nonce}`} guildId={guildId} guildName={guildName} onBack={() => setGuildId(null)} />
        )}
      </EditorChromeContext.Provider>
    </Modal>
  );
}
