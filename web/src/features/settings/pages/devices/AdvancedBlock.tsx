// "Расширенные": the delay the processing adds, noise suppression with its costs, the noise-floor
// advice, echo cancellation with the headphone check, automatic gain and the short microphone path.
import { useNarrow } from '../../../../kit/narrow';
import { boxPossible, checkHeadphones, engineTools, useVoice, type Denoiser } from '../../../../store/voice';
import { DeepFilterLine } from './DeepFilterLine';
import { denoiserHints } from './latency';
import { LatencyPanel } from './LatencyPanel';
import { useDeepFilterModel } from './useDeepFilterModel';
import { useLatency } from './useLatency';
import { Choose, Section, Switch } from '../parts';
import { bindShortWords, DENOISER_TEXTS, echoAutoOn, echoDescription, floorAdvice, headphoneCheckText, verdictOf } from './processingTexts';
import { SHELL_PATH_HINT } from './texts';

const NATIVE_ECHO = 'В этом звонке эхо гасит приложение (AEC3 на точном опорном сигнале) — переключатель браузера на него не действует.';
const DENOISERS: Denoiser[] = ['off', 'browser', 'rnnoise', 'deepfilter'];

/** Choosing DeepFilterNet stores the choice and starts fetching the model at once. */
function pickDenoiser(value: Denoiser, set: (value: Denoiser) => void) {
  set(value);
  if (value === 'deepfilter') void engineTools().then((tools) => tools?.deepFilter.загрузить().catch(() => undefined));
}

export function AdvancedBlock({ id, namesKnown }: { id: string; namesKnown: boolean }) {
  const voice = useVoice();
  const phone = useNarrow();
  const shellPath = voice.micPath === 'native';
  const inCall = voice.connected || voice.connecting;
  const facts = { verdict: verdictOf(voice.echoVerdict), outputMoved: voice.echoOutputMoved, phone, namesKnown };
  const echoOn = voice.ecPin === 'on' || (voice.ecPin === 'auto' && echoAutoOn(facts));
  const advice = floorAdvice(voice.denoiser, voice.micFloorDb);
  const pinned = voice.ecPin !== 'auto';
  const latency = useLatency();
  const deepFilter = useDeepFilterModel();
  const hints = denoiserHints(latency, deepFilter.state.вид !== 'готово' && deepFilter.cached !== true, deepFilter.inBuild !== false);
  return (
    <div id={id} className="set-advanced">
      <Section title="Расширенные">
        <LatencyPanel />
        <Choose
          label="Шумоподавление"
          value={voice.denoiser}
          options={DENOISERS.map((value) => ({ value, label: DENOISER_TEXTS[value].label, desc: hints[value] }))}
          disabled={voice.denoiseBusy}
          onPick={(value) => pickDenoiser(value, voice.setDenoiser)}
        />
        <p className="set-hint">{bindShortWords(DENOISER_TEXTS[voice.denoiser].desc)}</p>
        {voice.denoiser === 'deepfilter' ? <DeepFilterLine /> : null}
        {advice ? <p className="set-hint warn">{advice}</p> : null}
        <Switch
          label="Эхоподавление"
          desc={shellPath ? NATIVE_ECHO : echoDescription(voice.ecPin, facts)}
          on={echoOn}
          disabled={shellPath}
          onToggle={(on) => voice.setEcPin(on ? 'on' : 'off')}
        />
        <div className="set-card" data-настройка="Проверка на наушники">
          <b>Проверка на наушники</b>
          <p className="set-hint">{headphoneCheckText(inCall, voice.echoMeasuring, facts.verdict, pinned)}</p>
          <div className="set-buttons">
            <button type="button" className="button" disabled={inCall || voice.echoMeasuring} onClick={() => void checkHeadphones()}>
              {voice.echoMeasuring ? 'Проверяем…' : 'Проверить'}
            </button>
            {pinned ? (
              <button type="button" className="button" onClick={voice.setEcAuto}>
                Автоматически
              </button>
            ) : null}
          </div>
        </div>
        <Switch
          label="Автоусиление громкости"
          desc={shellPath ? SHELL_PATH_HINT : 'Выравнивает громкость микрофона автоматически.'}
          on={voice.agc}
          disabled={shellPath}
          onToggle={voice.setAgc}
        />
      </Section>
      {boxPossible() ? (
        <Section title="Путь микрофона" hint="Если путь начнёт терять звук, приложение само вернётся на обычный. Заметили перебои — выключите здесь, сработает сразу.">
          <Switch label="Включить короткий путь" desc="По умолчанию включён." on={voice.shortMicPath} onToggle={() => voice.toggleShortMicPath()} search="Короткий путь микрофона" />
        </Section>
      ) : null}
    </div>
  );
}
