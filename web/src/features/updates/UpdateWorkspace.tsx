// "Обновление QUORIN": where the update stands, what the bytes and the signature say, and the
// steps the user may take without interrupting a call or losing unsent text.
import { Modal } from '../../kit/Modal';
import type { DownloadProgress } from './downloadProgress';
import { DOWNLOAD_PAGE } from './versionManifest';
import { byteLabel, PHASE_TEXT, trustLine, workspaceActions, workspaceNote, type WorkspacePhase } from './workspace';
import './updates.css';

export interface UpdateWorkspaceProps {
  version: string;
  phase: WorkspacePhase;
  progress: DownloadProgress;
  percent: number | null;
  later: boolean;
  checking: boolean;
  canObserve: boolean;
  onClose(): void;
  onLater(): void;
  onObserve(): void;
  onRetry(): void;
  onInstall(): void;
}

export function UpdateWorkspace(props: UpdateWorkspaceProps) {
  const { phase, progress } = props;
  const text = PHASE_TEXT[phase];
  const actions = workspaceActions(phase, props.later, props.canObserve);
  const full = phase === 'ready' || phase === 'installing' || phase === 'waiting-call' || phase === 'waiting-draft' || phase === 'verifying';
  return (
    <Modal
      title="Обновление QUORIN"
      onClose={props.onClose}
      className="update-workspace"
      footer={
        <>
          <button type="button" className="button" onClick={props.onClose}>
            Скрыть
          </button>
          {actions.installer ? (
            <a className="button" href={DOWNLOAD_PAGE} target="_blank" rel="noreferrer">
              Скачать установщик
            </a>
          ) : null}
          {actions.later ? (
            <button type="button" className="button" onClick={props.onLater}>
              Установить позже
            </button>
          ) : null}
          {actions.observe ? (
            <button type="button" className="button" disabled={props.checking} onClick={props.onObserve}>
              {props.checking ? 'Проверяем состояние…' : 'Проверить состояние'}
            </button>
          ) : null}
          {actions.retry ? (
            <button type="button" className="button primary" onClick={props.onRetry}>
              Повторить загрузку
            </button>
          ) : null}
          {actions.install ? (
            <button type="button" className="button primary" onClick={props.onInstall}>
              Установить и перезапустить
            </button>
          ) : null}
        </>
      }
    >
      <div className="update-workspace-body" data-phase={phase}>
        <h3>{text.title}</h3>
        <p>{text.detail}</p>
        <p className="update-workspace-version">Версия {props.version}</p>
        <progress max={100} value={full ? 100 : (props.percent ?? undefined)} aria-label={byteLabel(progress, phase)} />
        <p className="update-workspace-bytes">{byteLabel(progress, phase)}</p>
        <p className="update-workspace-trust">{trustLine(phase)}</p>
        <p className="update-workspace-note">{workspaceNote(phase, props.later)}</p>
      </div>
    </Modal>
  );
}
