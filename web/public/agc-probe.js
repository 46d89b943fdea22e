// What the browser's auto-gain costs a voice: signal-to-noise, headroom, pumping and word
// beginnings, with auto-gain off as the control, and the ramp from the instant of capture.
import { SHORT, done, fail, log, logAll } from '/bench-frame.js';
import { fixed } from '/audio-metrics.js';
import { capture } from '/bench-capture.js';
import { ALIGNMENT_FLOOR, DRIFT_LIMIT_DB, QUIET_SOURCE_DB, analyse, conditionLines, controlFailures, locate, ramp } from '/agc-analysis.js';

const RECORD_MS = 8000;
const SETTLE_MS = SHORT ? 1000 : 8000;

async function record(autoGainControl) {
  const { samples: raw, settings } = await capture({ echoCancellation: false, noiseSuppression: false, autoGainControl }, { settleMs: SETTLE_MS, recordMs: RECORD_MS });
  return { raw, samples: raw.subarray(Math.round((SETTLE_MS / 1000) * 48000)), settings };
}

function located(samples, what) {
  const { lag, score } = locate(samples);
  log(`  совмещение ${what}: сдвиг ${lag} мс, корреляция ${fixed(score)}`);
  if (score < ALIGNMENT_FLOOR) throw new Error(`не совместил запись «${what}» с эталоном (корреляция ${fixed(score)}) — подставной микрофон играет не наш файл?`);
  return lag;
}

try {
  log('Записываю два условия по 8 с, настройка 8 с на каждое. Это займёт около полуминуты…');
  const off = await record(false);
  const on = await record(true);
  log(`Chrome сообщает о захвате: без АУ autoGainControl=${off.settings.autoGainControl}, с АУ autoGainControl=${on.settings.autoGainControl}`);
  const a = analyse(off.samples, located(off.samples, 'без автоусиления'));
  const b = analyse(on.samples, located(on.samples, 'с автоусилением'));
  if (!a || !b) throw new Error('в записи не поместилось четырёх слов — она слишком коротка?');
  const label = a.speech < QUIET_SOURCE_DB ? 'ТИХИЙ МИКРОФОН' : 'НОРМАЛЬНЫЙ МИКРОФОН';
  log(`Источник: ${label} (речь без автоусиления ${fixed(a.speech)} дБFS)`);
  logAll(conditionLines(`Без автоусиления (КОНТРОЛЬ, ${label})`, a));
  logAll(conditionLines(`С автоусилением (${label})`, b));
  const failures = controlFailures(a);
  if (failures.length) {
    log('');
    log(`КОНТРОЛЬ ИСПОРЧЕН: ${failures.join('; ')}. Это не про автоусиление — эта запись не является чистым захватом эталона, поэтому сравнение ниже недействительно.`, 'bad');
  }
  log('');
  log('── ИТОГ ───────────────────────────────────────');
  log(`  АУ ПОДНЯЛО РЕЧЬ НА: ${fixed(b.speech - a.speech)} дБ`);
  log(`  АУ ПОДНЯЛО ФОН НА: ${fixed(b.floor - a.floor)} дБ`);
  log(`  ЦЕНА В СИГНАЛ/ШУМ: ${fixed(a.snr - b.snr)} дБ`);
  log(`  ЗАПАС ДО ПЕРЕГРУЗКИ СЪЕДЕН НА: ${fixed(b.peak - a.peak)} дБ, осталось ${fixed(-b.peak)} дБ`);
  log(`  ПАМПИНГ ФОНА: ${fixed(a.gapSpread)} → ${fixed(b.gapSpread)} дБ`);
  log(`  НАЧАЛА СЛОВ (согласные к гласным): ${fixed(a.balance)} → ${fixed(b.balance)} дБ`);

  const rampOff = ramp(off.raw, located(off.raw, 'разгон без автоусиления'));
  const rampOn = ramp(on.raw, located(on.raw, 'разгон с автоусилением'));
  if (rampOff && rampOn) {
    log('');
    log('── РАЗГОН ОТ МОМЕНТА ЗАХВАТА ──────────────────');
    log(`  первое слово относительно установившегося: ${fixed(rampOn.first)} дБ`);
    log(`  устоялось в пределах 1 дБ к: ${fixed(rampOn.settled)} с`);
    log(`  размах уровня за разгон: ${fixed(rampOn.swing)} дБ (без АУ ${fixed(rampOff.swing)} дБ)`);
    log(`  худший пик за разгон: ${fixed(rampOn.worstPeak)} дБFS (без АУ ${fixed(rampOff.worstPeak)} дБFS)`);
    log(`  уровень по словам, дБFS: ${rampOn.series.map((entry) => `${entry.at.toFixed(1)}с ${fixed(entry.level)}`).join('  ')}`);
  }
  if (label === 'ТИХИЙ МИКРОФОН' && Math.abs(b.speech - a.speech) < 0.5) {
    log('');
    log('КОНТРОЛЬ НЕ ПРОЙДЕН: на тихом микрофоне автоусиление не подняло речь — на подставном устройстве оно не работает, выводы выше недействительны', 'bad');
  }
  if (Math.abs(a.drift) > DRIFT_LIMIT_DB || Math.abs(b.drift) > DRIFT_LIMIT_DB) {
    log('');
    log(`ВНИМАНИЕ: уровень уходит за запись (${fixed(a.drift)} / ${fixed(b.drift)} дБ) — настройки 8000 мс не хватило, числа по словам описывают разгон, а не установившийся режим`, 'warn');
  }
  log('');
  done();
} catch (error) {
  fail(error);
  done();
}
