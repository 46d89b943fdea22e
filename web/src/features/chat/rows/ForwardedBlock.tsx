// A forwarded message: "Переслано", its content, and the line of where and when it was first said;
// the channel and the time open the source when the page knows the channel.
import { useEffect, type ReactNode } from 'react';
import { ShareFat } from '@phosphor-icons/react';
import { navigateWithin } from '../../../services/router/navigate';
import { useSession } from '../../../services/session/useSession';
import { путьСообщения } from '../../../shared/messages';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { forwardedTimeLabel, sourcePlace } from './forwardedSource';

function useSourcePlace(channelId: string | null) {
  const selfId = useSession((state) => state.user?.steamId64 ?? null);
  const guild = store.useApp((state) => state.guild);
  const foreign = store.useApp((state) => state.каналыЧужие);
  const dms = store.useApp((state) => state.dms);
  const place = channelId ? sourcePlace(channelId, { guild, foreign, dms, selfId }) : null;
  const unknown = channelId !== null && place === null && !(channelId in foreign);
  useEffect(() => {
    if (unknown && channelId) void store.узнатьКанал(channelId);
  }, [unknown, channelId]);
  return place;
}

export function ForwardedBlock({ message, children }: { message: Message; children: ReactNode }) {
  const source = message.forwardedSource ?? null;
  const place = useSourcePlace(source?.channelId ?? null);
  const time = source ? forwardedTimeLabel(source.at) : null;
  const open = place && source ? () => navigateWithin(путьСообщения(place.guildId, source.channelId, source.messageId)) : null;
  return (
    <div className="msg-forward">
      <p className="msg-forwarded">
        <ShareFat size={12} aria-hidden="true" /> Переслано
      </p>
      {children}
      <p className="msg-forward-source">
        {message.forwardedFrom ? <span className="msg-forward-author">{message.forwardedFrom}</span> : null}
        {place ? (
          <>
            {message.forwardedFrom ? ' · ' : null}
            <button type="button" className="link-button" onClick={open ?? undefined}>
              {place.label}
            </button>
          </>
        ) : null}
        {time ? (
          <>
            {message.forwardedFrom || place ? ' · ' : null}
            {open ? (
              <button type="button" className="link-button" onClick={open}>
                <time dateTime={source?.at}>{time}</time>
              </button>
            ) : (
              <time dateTime={source?.at}>{time}</time>
            )}
          </>
        ) : null}
      </p>
    </div>
  );
}
