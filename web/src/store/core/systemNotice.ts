// The store's door to system notifications: the presenter picks the channel, keeps nothing on
// screen while the window has focus, and streamer mode masks the words.
import { notify, type NotifyOptions } from '../../services/push/presenter/notify';

export type SystemNoticeOptions = NotifyOptions & { tag: string };

export function showSystemNotice(title: string, body: string, options: SystemNoticeOptions): void {
  notify(title, body, options);
}
