// What the latency panel and the suppressor choices say about the model's numbers.
import type { LatencyModel, MicStage } from '../../../../store/voice';

const DIRECT: MicStage = { kind: 'path', label: 'напрямую, без обработки', ms: 0 };

export interface LatencyView {
  title: string;
  subtitle: string;
  total: string;
  stages: MicStage[];
}

export function latencyView(model: Pick<LatencyModel, 'stages'>, inCall: boolean): LatencyView {
  const ms = model.stages.reduce((sum, stage) => sum + stage.ms, 0);
  const estimate = model.stages.some((stage) => stage.оценка);
  const subtitle =
    ms === 0
      ? inCall
        ? 'Микрофон идёт к собеседнику напрямую.'
        : 'Обработки нет — микрофон пойдёт к собеседнику напрямую.'
      : inCall
        ? 'Без учёта сети — её видно в подсказке звонка.'
        : 'Прогноз по вашим настройкам. В звонке здесь будет настоящая задержка.';
  return {
    title: inCall ? 'Задержка, которую добавляем мы' : 'Задержка, которую добавим в разговоре',
    subtitle,
    total: `${estimate ? '≈' : ''}${ms} мс`,
    stages: ms === 0 ? [DIRECT] : model.stages,
  };
}

export const SHELL_LATENCY = 'Звук идёт через приложение: эхо, шум и громкость выравнивает оно само, настройки браузера в этом звонке не действуют.';
export const SHELL_NO_DEEPFILTER = ' Шумодав в этой сборке приложения — RNNoise: DeepFilterNet появится после обновления.';

export const costHint = (ms: number): string => (ms === 0 ? 'почти даром' : `+${ms} мс`);

export const NOT_IN_BUILD_HINT = 'нет в этой сборке';

/** The cost hint of each suppressor choice; DeepFilterNet's names its download while it has to come, or that this build has none. */
export function denoiserHints(model: Pick<LatencyModel, 'rnnoiseMs' | 'deepFilterMs'>, modelToFetch: boolean, inBuild: boolean): Record<'off' | 'browser' | 'rnnoise' | 'deepfilter', string> {
  const deepfilter = inBuild ? `${costHint(model.deepFilterMs)}${modelToFetch ? ' · 40 МБ' : ''}` : NOT_IN_BUILD_HINT;
  return { off: '0 мс', browser: '0 мс', rnnoise: costHint(model.rnnoiseMs), deepfilter };
}
