// The rail's head (the profile) and foot (sign-out, the log folder in the shell, the version).
import { SignOut, FolderOpen, PencilSimple } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { Avatar } from '../../kit/Avatar';
import { askShellVersion, knownShellVersion } from '../../services/gateway/gatewayAddress';
import { logout } from '../../services/session/logout';
import type { SessionUser } from '../../services/session/meRecord';
import { openLogsFolder } from './logsFolder';
import { versionLine } from './versionLine';

export function RailHead({ user, onEdit }: { user: SessionUser; onEdit: () => void }) {
  const frame = typeof user.frame === 'string' ? user.frame : null;
  return (
    <button type="button" className="settings-rail-me" data-предзагрузка="редактор-профиля" onClick={onEdit}>
      <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={40} рамка={frame} />
      <span className="settings-rail-me-text">
        <span className="settings-rail-me-name">{user.name}</span>
        <span className="settings-rail-me-edit">
          <PencilSimple size={12} aria-hidden="true" /> Редактировать профиль
        </span>
      </span>
    </button>
  );
}

function useShellVersion(shell: boolean): string | null | undefined {
  const [version, setVersion] = useState<string | null>(() => (shell ? knownShellVersion() : null));
  useEffect(() => {
    if (!shell) return;
    let live = true;
    void askShellVersion().then(() => live && setVersion(knownShellVersion()));
    return () => {
      live = false;
    };
  }, [shell]);
  return shell ? version : undefined;
}

export function RailFoot({ shell }: { shell: boolean }) {
  const version = useShellVersion(shell);
  return (
    <div className="settings-rail-foot">
      <button type="button" className="settings-rail-item settings-rail-out" onClick={() => void logout()}>
        <span className="settings-rail-icon" aria-hidden="true">
          <SignOut size={20} />
        </span>
        <span className="settings-rail-label">Выйти из аккаунта</span>
      </button>
      {shell ? (
        <button type="button" className="settings-rail-item" data-tip="Откроет папку с журналом — его просит поддержка" onClick={() => void openLogsFolder()}>
          <span className="settings-rail-icon" aria-hidden="true">
            <FolderOpen size={20} />
          </span>
          <span className="settings-rail-label">Показать журнал</span>
        </button>
      ) : null}
      <p className="settings-version">{versionLine(version)}</p>
    </div>
  );
}
