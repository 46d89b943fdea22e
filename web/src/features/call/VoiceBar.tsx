// `VoiceBar`: the call above the user panel while the user is in one: its state in words with the
// quality glyph, its name and duration, the noise-suppression and short-path switches with their
// cards, the bar's control plates with the leave button, the user's own share with its viewers, and
// the notices of a region fallback, an AFK move and a blocked audio start.
import { CellSignalFull, CellSignalHigh, CellSignalLow, CellSignalMedium, CellSignalX, Lightning, Waveform } from '@phosphor-icons/react';
import { useEffect, useId, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { PanelGuard } from '../../kit/PanelGuard';
import { rectOf, type Rect } from '../../kit/placement';
import { api } from '../../services/api/apiClient';
import * as store from '../../store';
import { boxPossible, denoiseOn, useVoice, type Denoiser } from '../../store/voice';
import { CallControlButton } from './CallControls';
import { CallTimer } from './CallTimer';
import { CallQualityModal } from './chunks';
import { callStatusWords } from './callQuality';
import { control, controlsRow, listenOnlyText } from './controlsModel';
import { CONTROL_ACTIONS, useControlsWorld } from './controlsWorld';
import { ShareRow } from './ShareViewers';
import { useScreenControl } from './useScreenControl';
import { useFeatureCards, VoiceFeatureCard } from './VoiceFeatureCard';
import { barQuality, denoiseLabel, regionFallbackText, SHORT_PATH_LABELS, shortPathState, stateLine } from './voiceBarText';
import './call.css';
import './voiceBar.css';

function QualityGlyph({ level }: { level: string }) {
  if (level === 'lost') return <CellSignalX size={16} />;
  if (level === 'excellent') return <CellSignalFull size={16} />;
  if (level === 'poor') return <CellSignalLow size={16} />;
  if (level === 'unknown') return <CellSignalMedium size={16} />;
  return <CellSignalHigh size={16} />;
}

/** Once per connection, asks whether the call runs on a fallback region; only a reply about this very connection shows. */
export function RegionFallbackNote() {
  const ask = useVoice(useShallow((state) => ({ connected: state.connected, kind: state.kind, channelId: state.channelId, connection: state.regionConnection })));
  const [shown, setShown] = useState<{ key: string; text: string } | null>(null);
  const key = ask.connected && ask.connection && ask.channelId ? `${ask.kind}:${ask.channelId}:${ask.connection.generation}:${ask.connection.revision}:${ask.connection.region}` : null;
  useEffect(() => {
    if (!key || !ask.connection || !ask.channelId) return;
    let live = true;
    const connection = ask.connection;
    void api(`/api/${ask.kind === 'dm' ? 'dms' : 'channels'}/${encodeURIComponent(ask.channelId)}/voice-region`)
      .then((response) => (response.ok ? response.json() : null))
      .then((reply: unknown) => {
        const text = live ? regionFallbackText(reply, connection) : null;
        if (!text) return;
        setShown({ key, text });
        store.showToast({ id: `voice-region-fallback:${key}`, authorName: 'Голосовой регион', preview: text });
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
    // The key names the connection; its parts only feed the request.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return (
    <p className="voice-region-note" role="status" aria-live="polite">
      {shown?.key === key ? shown.text : null}
    </p>
  );
}

export function VoiceBar({ onOpenCall }: { onOpenCall?: () => void }) {
  const voice = useVoice(
    useShallow((state) => ({
      connected: state.connected,
      connecting: state.connecting,
      reconnecting: state.reconnecting || state.лестница,
      inCall: (state.connected && state.channelId !== null) || state.лестница || state.восстановление !== null,
      placeId: state.channelId ?? state.звонокЛестницы?.channelId ?? state.восстановление?.channelId ?? null,
      placeName: (state.channelId ? state.channelName : (state.звонокЛестницы ?? state.восстановление)?.channelName) ?? '',
      placeKind: state.channelId ? state.kind : (state.звонокЛестницы ?? state.восстановление)?.kind ?? null,
      placeGuild: state.channelId ? state.guildId : (state.звонокЛестницы ?? state.восстановление)?.guildId ?? null,
      quality: state.quality as 'excellent' | 'good' | 'poor' | 'lost' | 'unknown',
      transport: state.transport,
      rtt: state.rtt,
      listenOnly: state.listenOnly,
      listenOnlyПричина: state.listenOnlyПричина,
      запретРепутации: state.запретРепутации,
      denoiser: state.denoiser as Denoiser,
      шумодавСейчас: state.шумодавСейчас,
      denoiseBusy: state.denoiseBusy,
      gateOn: state.gateOn,
      micBoost: state.micBoost,
      shortMicPath: state.shortMicPath,
      micPath: state.micPath,
      audioBlocked: state.audioBlocked,
      унесенИз: state.унесенИз,
      joinedAt: state.joinedAt,
    })),
  );
  const place = voice.placeId && voice.placeKind ? { channelId: voice.placeId, channelName: voice.placeName, kind: voice.placeKind, guildId: voice.placeGuild } : null;
  const guildId = place?.kind === 'channel' ? place.guildId : null;
  const guildName = store.useApp((state) => (guildId ? (state.guilds.find((guild) => guild.id === guildId)?.name ?? null) : null));
  const world = useControlsWorld();
  const [unblocking, setUnblocking] = useState(false);
  // The quality details belong to the call they were opened in.
  const [qualityOpen, setQualityOpen] = useState<{ at: Rect; joinedAt: number } | null>(null);
  const cards = useFeatureCards();
  const screen = useScreenControl();
  const wordsId = useId();
  const shortPath = shortPathState(voice, boxPossible());
  const { close: closeCard } = cards;
  // A card goes with its plate.
  useEffect(() => {
    if (!shortPath) closeCard('shortpath');
  }, [shortPath, closeCard]);
  if (!voice.connected && !voice.connecting && !voice.inCall) return null;
  const qualityAt = qualityOpen?.joinedAt === voice.joinedAt ? qualityOpen.at : null;

  const line = { connecting: voice.connecting && !voice.connected, reconnecting: voice.reconnecting, quality: voice.quality, transport: voice.transport };
  const words = stateLine(line);
  const channelName = place?.channelName ?? '';
  const plates = controlsRow('bar', world).row.filter((item) => item.ключ !== 'leave');
  const steady = voice.connected && !voice.reconnecting && voice.rtt !== null;
  const toggleQuality = (element: HTMLElement) => {
    setQualityOpen(qualityAt ? null : { at: rectOf(element), joinedAt: voice.joinedAt });
  };
  // The bar's screen plate resumes a share a rejoin left off, with its quality; otherwise the rule.
  const pressScreen = (element: HTMLElement) => {
    const { resumeScreenShare, screenSharing, startScreenShare } = useVoice.getState();
    if (resumeScreenShare && !screenSharing) startScreenShare(resumeScreenShare);
    else screen.press(element);
  };
  const openCall = () => {
    if (!place) return;
    if (place.kind === 'dm') store.selectDm(place.channelId);
    else {
      if (place.guildId && store.useApp.getState().currentGuildId !== place.guildId) void store.selectGuild(place.guildId);
      onOpenCall?.();
    }
  };

  return (
    <section className="voice-bar" aria-label="Звонок" data-q={barQuality(line)}>
      <div className="voice-bar-head">
        <div className="voice-bar-state">
          {line.connecting ? (
            <p className="voice-state-line" role="status">
              {words}
            </p>
          ) : (
            <button type="button" className="voice-state-line" aria-label={`${words}. Подробности разговора`} data-tip="Подробности разговора" aria-expanded={qualityAt !== null} onClick={(event) => toggleQuality(event.currentTarget)}>
              {words}
            </button>
          )}
          <button
            type="button"
            className="voice-quality"
            aria-label="Качество связи"
            aria-describedby={wordsId}
            aria-expanded={qualityAt !== null}
            data-tip={steady ? `${voice.rtt}\u00a0мс` : 'Качество связи'}
            onClick={(event) => toggleQuality(event.currentTarget)}
          >
            <QualityGlyph level={voice.reconnecting ? 'lost' : line.connecting ? 'unknown' : voice.quality} />
          </button>
          <span id={wordsId} className="sr-only">
            {callStatusWords({ connecting: line.connecting, reconnecting: voice.reconnecting, quality: voice.quality, rtt: voice.rtt })}
          </span>
        </div>
        <div className="voice-bar-where">
          <button type="button" className="voice-call-name" data-shortcut="current-call" data-tip={`Перейти в «${channelName}»`} onClick={openCall}>
            {channelName}
            {guildName ? ` / ${guildName}` : null}
          </button>
          {place ? <CallTimer channelId={place.channelId} /> : null}
          {voice.listenOnly ? (
            <span className="voice-listen-only" data-tip={listenOnlyText(voice)} aria-label={`только слушаете — ${listenOnlyText(voice)}`}>
              только слушаете
            </span>
          ) : null}
        </div>
      </div>
      <div className="voice-bar-row">
        <button
          type="button"
          className="voice-plate voice-denoise"
          aria-pressed={denoiseOn(voice.denoiser)}
          aria-busy={voice.denoiseBusy || undefined}
          aria-label={denoiseLabel(voice.denoiser, voice.шумодавСейчас)}
          {...cards.handlers('denoise')}
          onClick={() => useVoice.getState().toggleDenoise()}
        >
          <Waveform size={18} />
        </button>
        {shortPath ? (
          <button
            type="button"
            className="voice-plate voice-shortpath"
            data-state={shortPath}
            aria-pressed={shortPath !== 'off'}
            aria-label={SHORT_PATH_LABELS[shortPath]}
            {...cards.handlers('shortpath')}
            onClick={() => useVoice.getState().toggleShortMicPath()}
          >
            <Lightning size={18} />
          </button>
        ) : null}
        {plates.map((item) => (
          <CallControlButton key={item.ключ} действие={item} вид="plate" размер={18} onНажать={item.ключ === 'screen' ? pressScreen : CONTROL_ACTIONS[item.ключ]} раскрыто={item.ключ === 'screen' ? screen.asking : undefined} />
        ))}
        <CallControlButton действие={control('leave', world)} вид="icon" размер={18} onНажать={CONTROL_ACTIONS.leave} className="voice-leave" />
      </div>
      <ShareRow />
      {voice.унесенИз ? (
        <p className="voice-notice">
          Вас перенесли за молчание. Микрофон выключен.{voice.унесенИз.channelName ? ` Были в «${voice.унесенИз.channelName}».` : ''}
          <button type="button" onClick={() => useVoice.getState().вернутьсяИзAfk()}>
            Вернуться
          </button>
        </p>
      ) : null}
      {voice.connected && voice.audioBlocked ? (
        <p className="voice-notice">
          <button
            type="button"
            aria-busy={unblocking || undefined}
            data-tip={`Браузер не пускает звук, пока вы не нажали хоть что-то на странице — так он защищает от сайтов, которые начинают орать сами. ${unblocking ? 'Включаем звук… ' : ''}Нажмите: звук включится сразу.`}
            onClick={() => {
              setUnblocking(true);
              void Promise.resolve(useVoice.getState().разрешитьЗвук()).finally(() => setUnblocking(false));
            }}
          >
            Включить звук
          </button>
          Браузер не пускает звук в этот разговор, пока вы не нажали что-нибудь на странице.
        </p>
      ) : null}
      <RegionFallbackNote />
      {screen.picker}
      {cards.shown ? <VoiceFeatureCard {...cards.shown} /> : null}
      {qualityAt ? (
        <PanelGuard название="Качество звонка" тесно приЗакрытии={() => setQualityOpen(null)}>
          <CallQualityModal anchor={qualityAt} onClose={() => setQualityOpen(null)} />
        </PanelGuard>
      ) : null}
    </section>
  );
}
