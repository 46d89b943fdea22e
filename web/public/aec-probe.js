// What the browser's echo cancellation does to a voice: five conditions recorded from the fake
// microphone, each reported against the baseline; noise suppression is the control.
import { done, fail, log, logAll } from '/bench-frame.js';
import { db, envelope, findWords, fixed, gapsBetween } from '/audio-metrics.js';
import { capture } from '/bench-capture.js';
import { noiseFarEnd, speechFarEnd, wavBytes } from '/aec-far-end.js';
import { conditionReport } from '/aec-report.js';

const RECORD_MS = 8000;
const SETTLE_MS = 1200;

/** Plays a far end from the document (a detached element is not in the canceller's reference). */
function farEnd(pcm) {
  return async () => {
    const url = URL.createObjectURL(new Blob([wavBytes(pcm)], { type: 'audio/wav' }));
    const player = document.createElement('audio');
    player.src = url;
    player.volume = 1;
    player.loop = false;
    player.hidden = true;
    document.body.append(player);
    try {
      await player.play();
    } catch (error) {
      log(`не удалось запустить дальний конец: ${error?.name ?? error}`, 'warn');
    }
    return () => {
      const played = player.currentTime;
      player.pause();
      URL.revokeObjectURL(url);
      player.removeAttribute('src');
      player.remove();
      return played;
    };
  };
}

const record = (echoCancellation, noiseSuppression, far) =>
  capture({ echoCancellation, noiseSuppression, autoGainControl: false }, { settleMs: SETTLE_MS, recordMs: RECORD_MS, farEnd: far });

try {
  log('Записываю пять условий по 8 с. Это займёт около минуты…');
  const baseline = await record(false, false);
  const echoOnly = await record(true, false);
  const suppressionOnly = await record(false, true);
  const noiseTalk = await record(true, false, farEnd(noiseFarEnd()));
  const speechTalk = await record(true, false, farEnd(speechFarEnd()));

  for (const [name, { farPlayedS }] of [
    ['шум', noiseTalk],
    ['речь', speechTalk],
  ]) {
    if (!(farPlayedS > 1)) {
      log(`ВНИМАНИЕ: дальний конец (${name}) проиграл всего ${fixed(farPlayedS ?? 0)} с — опорного сигнала у эхоподавителя не было, этот замер недействителен`, 'bad');
    } else {
      log(`Дальний конец (${name}) играл ${fixed(farPlayedS)} с — опорный сигнал у AEC был.`);
    }
  }

  const { words, thr, floor } = findWords(envelope(baseline.samples));
  log(`Слов в записи: ${words.length} (8 с записи по 6 слов на петлю → ждём 7–9), фон ${fixed(db(floor))} дБFS, порог ${fixed(db(thr))} дБFS`);
  log(`  границы, мс: ${words.length ? words.map((w) => `${w.from}–${w.to}`).join(', ') : 'нет'}`);
  if (words.length < 4) throw new Error('не разобрал слова в опорной записи — подставной микрофон не играет?');
  const gaps = gapsBetween(words);
  for (const [name, tag, condition] of [
    ['Только шумоподавление браузера (КОНТРОЛЬ)', 'NS', suppressionOnly],
    ['Только эхоподавление, играть нечему', 'EC', echoOnly],
    ['Эхоподавление, пока громко играет далёкий конец', 'DT', noiseTalk],
    ['Эхоподавление, пока далёкий конец ГОВОРИТ', 'DTV', speechTalk],
  ]) {
    logAll(conditionReport(name, tag, baseline.samples, condition.samples, words, gaps));
  }
  log('');
  done();
} catch (error) {
  fail(error);
  done();
}
