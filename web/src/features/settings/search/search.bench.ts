// Search per keystroke over the user window's whole index (its rail pages and every harvested
// record a browser keeps), beside a plain lower-cased `includes` filter of the same records' texts,
// in the same run. Run by bench/web-settings-search.sh.
import { bench, describe } from 'vitest';
import file from '../index/user.json';
import { visibleGroups } from '../userSections';
import { buildIndex, searchSettings } from './engine';
import { entriesForDevice, indexFileSchema } from './records';
import { searchedRecords } from './useSettingsSearch';

const groups = visibleGroups({ shell: false, phone: false, overlay: false, bots: false });
const records = searchedRecords(groups, entriesForDevice(indexFileSchema.parse(file).записи, 'браузер'));
const titles = Object.fromEntries(groups.flatMap((group) => group.items).map((item) => [item.id, item.label]));
const index = buildIndex(records, titles);
const texts = records.map((record) => [record.подпись, record.подраздел, titles[record.раздел], record.описание, ...(record.искать ?? [])].filter(Boolean).join(' ').toLowerCase());

// Every prefix of what a user types, one search per keystroke.
const QUERIES = ['микрофон', 'vbrhjajy', 'микрафон', 'пароль', 'тема оформления', 'уведомления на телефоне'];
const KEYSTROKES = QUERIES.flatMap((query) => [...query].map((_, at) => query.slice(0, at + 1)));

// Long enough, after a warm-up, that a loaded machine's pauses fall outside the median.
const OPTIONS = { time: 3000, warmupTime: 1000 };

describe(`settings search over ${records.length} records, ${KEYSTROKES.length} keystrokes`, () => {
  bench('settings search', () => {
    let found = 0;
    // Words typed before are matched again, as on a window just opened.
    index.foundWords.clear();
    for (const query of KEYSTROKES) found += searchSettings(index, query).найдено.length;
    if (found < 0) throw new Error('unreachable');
  }, OPTIONS);
  bench('includes filter', () => {
    let found = 0;
    for (const query of KEYSTROKES) {
      const wanted = query.toLowerCase();
      found += texts.filter((text) => text.includes(wanted)).length;
    }
    if (found < 0) throw new Error('unreachable');
  }, OPTIONS);
});
