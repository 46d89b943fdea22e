// What the text menu's rows do to a field: editing commands first, the clipboard when they fail.
import { notice } from '../../kit/notice';
import { spellcheckAdd } from './spellcheck';
import { writeClipboard } from './clipboard';
import type { Environment, FieldState } from './textMenuItems';

const SPELL_KEY = 'quoval_spellcheck';
const mac = () => /Mac/.test(navigator.platform);
const pasteKeys = () => (mac() ? '⌘+V' : 'Ctrl+V');

function run(command: string, value?: string): boolean {
  try {
    return document.execCommand(command, false, value);
  } catch {
    return false;
  }
}

function focusSelect(field: FieldState): void {
  field.поле.focus();
  try {
    field.поле.setSelectionRange(field.начало, field.конец);
  } catch {
    // Fields without a selection keep their caret.
  }
}

/** Rich clipboard items first (the text once, pictures as files), else the plain text. */
async function readClipboard(): Promise<{ text: string; files: File[] }> {
  if (typeof navigator.clipboard.read === 'function') {
    try {
      const items = await navigator.clipboard.read();
      let text = '';
      const files: File[] = [];
      for (const item of items) {
        if (text === '' && item.types.includes('text/plain')) text = await (await item.getType('text/plain')).text();
        for (const type of item.types.filter((kind) => kind.startsWith('image/'))) {
          const blob = await item.getType(type);
          files.push(new File([blob], `image.${type.slice('image/'.length)}`, { type }));
        }
      }
      return { text, files };
    } catch {
      // Some engines refuse rich reads but allow plain text.
    }
  }
  return { text: await navigator.clipboard.readText(), files: [] };
}

function insert(field: FieldState, text: string): void {
  focusSelect(field);
  if (run('insertText', text)) return;
  field.поле.setRangeText(text, field.начало, field.конец, 'end');
  field.поле.dispatchEvent(new Event('input', { bubbles: true }));
}

export function spellingOn(): boolean {
  try {
    return localStorage.getItem(SPELL_KEY) !== '0';
  } catch {
    return true;
  }
}

export const browserEnvironment = (shell: boolean): Environment => ({
  mac: mac(),
  windows: /Win/.test(navigator.platform),
  shell,
  spellOn: spellingOn(),
  cut(field) {
    focusSelect(field);
    if (run('cut')) return;
    const text = field.поле.value.slice(field.начало, field.конец);
    void writeClipboard(text, 'Вырезать').then((done) => done && insert(field, ''));
  },
  copy(target) {
    if (typeof target === 'string') return void writeClipboard(target, 'Копировать');
    focusSelect(target);
    if (!run('copy')) void writeClipboard(target.поле.value.slice(target.начало, target.конец), 'Копировать');
  },
  paste(field) {
    void (async () => {
      let taken: { text: string; files: File[] };
      try {
        taken = await readClipboard();
      } catch {
        return notice(`Вставьте сочетанием ${pasteKeys()}`, 'Буфер обмена закрыт', 'отказ');
      }
      if (document.activeElement !== field.поле && document.activeElement !== document.body) return;
      if (taken.text === '' && taken.files.length === 0) {
        const takesFiles = field.поле.closest('[data-composer],[data-drop-zone]');
        return notice(takesFiles ? `В буфере обмена нет текста. Скопированный файл прикрепите сочетанием ${pasteKeys()}` : 'В буфере обмена нет текста', 'Нечего вставить', 'отказ');
      }
      const data = new DataTransfer();
      if (taken.text !== '') data.setData('text/plain', taken.text);
      for (const file of taken.files) data.items.add(file);
      const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
      if (field.поле.dispatchEvent(event) && taken.text !== '') insert(field, taken.text);
    })();
  },
  selectAll(field) {
    field.поле.focus();
    field.поле.select();
  },
  undo(field) {
    focusSelect(field);
    run('undo');
  },
  redo(field) {
    focusSelect(field);
    run('redo');
  },
  replaceWord(field, variant) {
    const word = field.слово;
    if (!word || field.поле.value.slice(word.начало, word.конец) !== word.текст) return;
    insert({ ...field, начало: word.начало, конец: word.конец }, variant);
  },
  addWord(word, field) {
    void spellcheckAdd(word).then((added) => {
      if (!added) return;
      // The browser checks the field again when its spell checking is switched off and on.
      field.поле.spellcheck = false;
      field.поле.spellcheck = true;
    });
  },
  toggleSpelling() {
    const on = !spellingOn();
    try {
      if (on) localStorage.removeItem(SPELL_KEY);
      else localStorage.setItem(SPELL_KEY, '0');
    } catch {
      // The choice lasts for this page.
    }
    if (on) document.documentElement.removeAttribute('spellcheck');
    else document.documentElement.setAttribute('spellcheck', 'false');
  },
  share:
    typeof navigator.share === 'function'
      ? (address) => {
          // A dismissed share sheet is the user's answer, not a failure.
          navigator.share({ url: address }).catch(() => undefined);
        }
      : null,
  openLink(address, newTab) {
    // Outside addresses always open apart from the client, and only as the user asked.
    const own = new URL(address, location.href).origin === location.origin;
    if (own && !newTab) location.assign(address);
    else window.open(address, '_blank', 'noopener,noreferrer');
  },
});
