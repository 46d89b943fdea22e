// "Проверка микрофона": outside a call the user hears themselves through the chosen speaker and sees
// the level; in a call the meter shows what goes into the room instead.
import { useEffect, useRef, useState } from 'react';
import { useVoice } from '../../../../store/voice';
import { heard, meterLevel, SILENT_AFTER_MS, silentText, zoneOf, type Zone } from './micMeter';
import { micTestFailureText, startMicTest, type MicTestRun } from './micTest';
import './devicesPage.css';

const TICK_MS = 100;
const AWAY = 'Прослушать себя можно только вне звонка: проверка занимает микрофон отдельно и сбила бы настройку звонка.';

type Phase = { вид: 'idle' } | { вид: 'starting' } | { вид: 'running'; run: MicTestRun } | { вид: 'failed'; text: string };

function Meter({ level, zone }: { level: number; zone: Zone }) {
  return (
    <div className="mic-meter" data-zone={zone}>
      <div className="mic-meter-track" role="meter" aria-label="Уровень микрофона" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(level * 100)}>
        <span style={{ width: `${Math.round(level * 100)}%` }} />
      </div>
      <span className="mic-meter-zone">{zone}</span>
    </div>
  );
}

function callHint(muted: boolean, ptt: boolean): string {
  if (muted) return `Микрофон выключен — в комнату не уходит ничего. Включите его, и полоска оживёт. ${AWAY}`;
  if (ptt) return `Держите клавишу рации и говорите — полоска покажет, что уходит в комнату. Если при нажатой клавише она на нуле, микрофон не работает. ${AWAY}`;
  return `Скажите что-нибудь — полоска покажет, что уходит в комнату. Если она на нуле, пока вы говорите, микрофон не работает. ${AWAY}`;
}

/** Samples a level every tick while `read` is given, with the zone's hold and the silence clock. */
function useLevel(read: (() => number) | null, silent: (() => boolean) | null) {
  const [shown, setShown] = useState({ level: 0, zone: 'Тихо' as Zone, silentLong: false });
  const lastHeard = useRef<number | null>(null);
  const silentSince = useRef<number | null>(null);
  useEffect(() => {
    lastHeard.current = null;
    silentSince.current = null;
    setShown({ level: 0, zone: 'Тихо', silentLong: false });
    if (!read) return;
    const timer = setInterval(() => {
      const now = Date.now();
      const level = read();
      if (heard(level)) lastHeard.current = now;
      const quiet = silent?.() ?? false;
      if (!quiet) silentSince.current = null;
      else silentSince.current ??= now;
      setShown({ level, zone: zoneOf(level, lastHeard.current, now), silentLong: silentSince.current !== null && now - silentSince.current >= SILENT_AFTER_MS });
    }, TICK_MS);
    return () => clearInterval(timer);
  }, [read, silent]);
  return shown;
}

export function MicTest({ deviceId }: { deviceId: string }) {
  const voice = useVoice();
  const inCall = voice.connected || voice.connecting;
  const [phase, setPhase] = useState<Phase>({ вид: 'idle' });
  const generation = useRef(0);
  const running = phase.вид === 'running' ? phase.run : null;

  const stop = () => {
    generation.current += 1;
    setPhase((now) => {
      if (now.вид === 'running') now.run.stop();
      return now.вид === 'failed' ? now : { вид: 'idle' };
    });
  };
  const start = () => {
    generation.current += 1;
    const mine = generation.current;
    setPhase({ вид: 'starting' });
    const wishes = { deviceId, outputId: voice.outputDevice, denoiser: voice.denoiser, agc: voice.agc, gateOn: voice.gateOn, boost: voice.micBoost };
    startMicTest(wishes, () => generation.current === mine).then(
      (run) => (generation.current === mine ? setPhase({ вид: 'running', run }) : run.stop()),
      (error: unknown) => generation.current === mine && setPhase({ вид: 'failed', text: micTestFailureText(error) }),
    );
  };
  const restart = useRef(start);
  restart.current = start;

  // A call that starts, another device, or another suppression ends or restarts the test.
  const key = `${deviceId}|${voice.outputDevice}`;
  const stopRef = useRef(stop);
  stopRef.current = stop;
  useEffect(() => () => stopRef.current(), [key]);
  useEffect(() => {
    if (inCall) stopRef.current();
  }, [inCall]);
  const denoiser = voice.denoiser;
  const lastDenoiser = useRef(denoiser);
  useEffect(() => {
    if (lastDenoiser.current === denoiser) return;
    lastDenoiser.current = denoiser;
    if (running) {
      stopRef.current();
      restart.current();
    }
  }, [denoiser, running]);

  const micOutLevel = voice.micOutLevel;
  const readCall = useRef(() => meterLevel(micOutLevel()));
  const meter = useLevel(inCall ? readCall.current : (running?.level ?? null), inCall ? null : (running?.silent ?? null));

  const label = phase.вид === 'running' ? 'Остановить проверку' : phase.вид === 'starting' ? 'Отменить проверку' : 'Проверка микрофона';
  return (
    <div className="mic-test" data-настройка="Проверка микрофона">
      <div className="set-buttons">
        <button type="button" className="button" disabled={inCall} onClick={phase.вид === 'running' || phase.вид === 'starting' ? stop : start}>
          {label}
        </button>
      </div>
      {inCall || running ? <Meter level={meter.level} zone={meter.zone} /> : null}
      {inCall ? <p className="set-hint">{callHint(voice.selfMuted || voice.selfDeafened, voice.inputMode === 'ptt')}</p> : null}
      {!inCall && running ? (
        <>
          <p className="set-hint">{running.otherDevice ? `Выбранный микрофон недоступен — проверка и звонок слушают «${running.name}».` : `Слушаем: ${running.name}`}</p>
          {running.noiseLine ? <p className="set-hint">{running.noiseLine}</p> : null}
          {running.listenFailure ? <p className="set-hint warn">{running.listenFailure}</p> : null}
          {meter.silentLong ? (
            <p className="set-hint warn" role="status">
              {silentText(running.name)}
            </p>
          ) : null}
        </>
      ) : null}
      {!inCall && phase.вид === 'failed' ? (
        <p className="set-hint warn" role="alert">
          {phase.text}
        </p>
      ) : null}
      {!inCall ? <p className="set-hint">{running ? 'Говорите — вы услышите себя, а полоска покажет уровень сигнала.' : 'Нажмите, чтобы проверить микрофон и услышать себя.'}</p> : null}
    </div>
  );
}
