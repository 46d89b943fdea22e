// Grey stand-ins in the shape of the panels that are still loading.
import { ChatSkeleton } from './Loaders';
import './kit.css';
import './loaders.css';

const bar = (width: string, tall = false) => <span className={`skeleton-bar${tall ? ' tall' : ''}`} style={{ width }} />;

export function ServerSkeleton() {
  return (
    <div className="server-skeleton" role="status" aria-label="Открываем сервер…">
      <div className="skeleton-head">{bar('32%', true)}</div>
      <ChatSkeleton label="Открываем сервер…" defer />
    </div>
  );
}

function ProfileShape({ className, face }: { className: string; face: number }) {
  return (
    <div className={className} role="status" aria-label="Профиль загружается">
      <span className="skeleton-banner" />
      <span className="skeleton-face" style={{ width: face, height: face }} />
      {bar('55%', true)}
      {bar('35%')}
      <span className="skeleton-block" />
      {bar('80%')}
      {bar('65%')}
    </div>
  );
}

export const MiniProfileSkeleton = () => <ProfileShape className="profile-skeleton mini" face={72} />;

