// The invite and full-screen controls the call stage and the desktop call overlay both show.
import { CornersIn, CornersOut, UserPlus } from '@phosphor-icons/react';
import { toggleVoiceInvite } from '../../window/guildWindows';

type FullScreen = { on: boolean; toggle(): void };

/** Opens the invite picker at `anchor` (the view's "more" button when the invite row lives in that menu). */
export function openInviteAt(anchor: Element | null | undefined, channelId: string, channelName: string): void {
  const box = anchor?.getBoundingClientRect();
  toggleVoiceInvite({ channelId, channelName, x: box?.left ?? 0, y: box?.top ?? 0, надКнопкой: true });
}

export function InviteButton({ channelId, channelName, size }: { channelId: string; channelName: string; size: number }) {
  return (
    <button
      type="button"
      className="icon-btn call-invite"
      aria-label={`Пригласить в «${channelName || 'канал'}»`}
      data-tip="Пригласить в канал"
      onClick={(event) => openInviteAt(event.currentTarget, channelId, channelName)}
    >
      <UserPlus size={size} />
    </button>
  );
}

export function FullScreenButton({ fullScreen, size }: { fullScreen: FullScreen; size: number }) {
  return (
    <button
      type="button"
      className="icon-btn call-fullscreen"
      aria-label={fullScreen.on ? 'Выйти из полноэкранного режима' : 'На весь монитор'}
      data-tip={fullScreen.on ? 'Выйти из полноэкранного' : 'На весь монитор'}
      aria-pressed={fullScreen.on}
      onClick={fullScreen.toggle}
    >
      {fullScreen.on ? <CornersIn size={size} /> : <CornersOut size={size} />}
    </button>
  );
}
