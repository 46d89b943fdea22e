// "Модерация": announcements to everyone and the feed of recent messages.
import { Announcements } from './Announcements';
import { MessageFeed } from './MessageFeed';

export function ModerationTab() {
  return (
    <div className="admin-tab">
      <Announcements />
      <MessageFeed />
    </div>
  );
}
