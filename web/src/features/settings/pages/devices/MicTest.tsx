// "Проверка микрофона": outside a call the user hears themselves through the chosen speaker and sees
// the level; in a call the meter shows what goes into the room instead.
import { useCallback, useEffect, useRef, useState } from 'react';
import { engineTools, useVoice } from '../../../../store/voice';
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
        <span style={{ transform: `scaleX(${Math.round(level * 100) / 100})` }} />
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
  const [shown, setShown] = useState({ of: null as (() => number) | null, level: 0, zone: 'Тихо' as Zone, silentLong: false });
  useEffect(() => {
    if (!read) return;
    let lastHeard: number | null = null;
    let silentSince: number | null = null;
    const timer = setInterval(() => {
      const now = Date.now();
      const level = read();
      if (heard(level)) lastHeard = now;
      if (!(silent?.() ?? false)) silentSince = null;
      else silentSince ??= now;
      setShown({ of: read, level, zone: zoneOf(level, lastHeard, now), silentLong: silentSince !== null && now - silentSince >= SILENT_AFTER_MS });
    }, TICK_MS);
    return () => clearInterval(timer);
  }, [read, silent]);
  // A reading of an earlier source is not shown for the new one.
  return shown.of === read ? shown : { level: 0, zone: 'Тихо' as Zone, silentLong: false };
}

const readCallLevel = () => meterLevel(useVoice.getState().micOutLevel());

export function MicTest({ deviceId }: { deviceId: string }) {
  const voice = useVoice();
  const inCall = voice.connected || voice.connecting;
  const [phase, setPhase] = useState<Phase>({ вид: 'idle' });
  const generation = useRef(0);
  const current = useRef<MicTestRun | null>(null);
  const running = phase.вид === 'running' ? phase.run : null;

  const stop = useCallback(() => {
    generation.current += 1;
    current.current?.stop();
    current.current = null;
    setPhase((now) => (now.вид === 'failed' || now.вид === 'idle' ? now : { вид: 'idle' }));
  }, []);
  const start = useCallback((device: string) => {
    generation.current += 1;
    const mine = generation.current;
    setPhase({ вид: 'starting' });
    const now = useVoice.getState();
    const wishes = { deviceId: device, outputId: now.outputDevice, denoiser: now.denoiser, agc: now.agc, gateOn: now.gateOn, boost: now.micBoost };
    startMicTest(wishes, () => generation.current === mine).then(
      (run) => {
        if (generation.current !== mine) return run.stop();
        current.current = run;
        setPhase({ вид: 'running', run });
      },
      (error: unknown) => generation.current === mine && setPhase({ вид: 'failed', text: micTestFailureText(error) }),
    );
  }, []);

  // Another device ends the test; a call that starts ends it too; another suppression restarts it.
  const output = voice.outputDevice;
  useEffect(() => () => stop(), [deviceId, output, stop]);
  useEffect(() => useVoice.subscribe((state) => (state.connected || state.connecting) && stop()), [stop]);
  const denoiser = voice.denoiser;
  const lastDenoiser = useRef(denoiser);
  useEffect(() => {
    if (lastDenoiser.current === denoiser) return;
    lastDenoiser.current = denoiser;
    if (!current.current) return;
    stop();
    start(deviceId);
  }, [denoiser, deviceId, start, stop]);

  // A test that hears RNNoise while DeepFilterNet loads switches over once the model is ready.
  useEffect(() => {
    if (denoiser !== 'deepfilter') return;
    let unsubscribe = () => {};
    let live = true;
    void engineTools().then((tools) => {
      if (!live || !tools) return;
      unsubscribe = tools.deepFilter.subscribe((state) => {
        if (state.вид !== 'готово' || !current.current) return;
        stop();
        start(deviceId);
      });
    });
    return () => {
      live = false;
      unsubscribe();
    };
  }, [denoiser, deviceId, start, stop]);

  const meter = useLevel(inCall ? readCallLevel : (running?.level ?? null), inCall ? null : (running?.silent ?? null));
  const label = phase.вид === 'running' ? 'Остановить проверку' : phase.вид === 'starting' ? 'Отменить проверку' : 'Проверка микрофона';
  return (
    <div className="mic-test" data-настройка="Проверка микрофона">
      <div className="set-buttons">
        <button type="button" className="button" disabled={inCall} onClick={() => (phase.вид === 'running' || phase.вид === 'starting' ? stop() : start(deviceId))}>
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
