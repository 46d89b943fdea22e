// The Opus probe's table and verdict, from one row per bitrate that came back aligned.
import { fixed } from './audio-metrics.js';
import { line, padStart } from './bench-text.js';

const kbps = (row) => row.bps / 1000;

export function opusReport(rows) {
  const lines = [
    line(''),
    line('── ЧТО ТЕРЯЕТСЯ, ОТНОСИТЕЛЬНО ИСХОДНОЙ РЕЧИ ───'),
    line('  битрейт   реально   ШИПЯЩИЕ 4-8кГц   гласные   общий   фон в паузах   похожесть'),
    ...rows.map((row) =>
      line(
        `  ${padStart(kbps(row), 5)} к  ${padStart(fixed(row.realKbps), 7)} к  ${padStart(fixed(row.consDb), 13)} дБ  ${padStart(fixed(row.vowDb), 7)} дБ  ${padStart(fixed(row.allDb), 5)} дБ  ${padStart(fixed(row.floorDb), 11)} дБ  ${row.like.toFixed(2)}`,
      ),
    ),
  ];
  const at = (rate) => rows.find((row) => row.bps === rate);
  const control = at(8000);
  if (control && Math.abs(control.consDb) < 2) {
    lines.push(line(''), line(`КОНТРОЛЬ НЕ ПРОЙДЕН: на 8 кбит/с шипящие просели всего на ${fixed(-control.consDb)} дБ — замер не чувствует битрейт, выводы недействительны`, 'bad'));
    return lines;
  }
  const [low, high] = [at(40000), at(64000)];
  if (low && high) {
    lines.push(
      line(''),
      line('── ИТОГ: ЧТО ПОКУПАЕТ 64 ВМЕСТО 40 ───────────'),
      line(`  ШИПЯЩИЕ: ${fixed(high.consDb - low.consDb)} дБ`),
      line(`  ГЛАСНЫЕ: ${fixed(high.vowDb - low.vowDb)} дБ`),
      line(`  ОБЩИЙ УРОВЕНЬ: ${fixed(high.allDb - low.allDb)} дБ`),
      line(`  ПОХОЖЕСТЬ: ${(high.like - low.like).toFixed(3)}`),
      line(`  ЦЕНА: реально ${fixed(low.realKbps)} → ${fixed(high.realKbps)} кбит/с на поток`),
    );
  }
  return lines;
}
