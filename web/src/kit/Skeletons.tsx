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

export function ChannelListSkeleton() {
  return (
    <div className="channel-skeleton" role="status" aria-label="Загружаем каналы…">
      <div className="skeleton-head">{bar('60%', true)}</div>
      {[0, 1, 2].map((group) => (
        <div className="skeleton-section" key={group}>
          {bar('38%')}
          {Array.from({ length: 3 + group }, (_, row) => (
            <div className="skeleton-channel" key={row}>
              <span className="skeleton-hash" />
              {bar(`${45 + ((row * 17 + group * 11) % 40)}%`)}
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}

export function MembersSkeleton() {
  return (
    <div className="members-skeleton" role="status" aria-label="Загружаем участников…">
      {bar('40%')}
      {Array.from({ length: 9 }, (_, row) => (
        <div className="skeleton-member" key={row}>
          <span className="skeleton-face small" />
          {bar(`${35 + ((row * 19) % 45)}%`)}
        </div>
      ))}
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

export const ProfilePaneSkeleton = () => <ProfileShape className="profile-skeleton pane" face={80} />;
export const MiniProfileSkeleton = () => <ProfileShape className="profile-skeleton mini" face={72} />;
export const ProfileBodySkeleton = () => (
  <div className="profile-skeleton body" role="status" aria-label="Профиль загружается">
    {bar('45%', true)}
    {bar('90%')}
    {bar('75%')}
    {bar('60%')}
  </div>
);

export function PickerSkeleton() {
  return (
    <div className="picker-skeleton" role="status" aria-label="Загружаем…">
      {bar('100%', true)}
      <div className="skeleton-grid">
        {Array.from({ length: 24 }, (_, cell) => (
          <span className="skeleton-cell" key={cell} />
        ))}
      </div>
    </div>
  );
}
