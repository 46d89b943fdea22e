// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { harvestPage } from './harvest';

function page(html: string): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = html;
  return root;
}

describe('harvesting a page', () => {
  it('reads heads, headings and settings in document order with their headings, words and conditions', () => {
    const root = page(`
      <header class="settings-panel-head"><h2>Голос и видео</h2><p>Микрофон и камера.</p></header>
      <section class="set-section">
        <h3 class="set-h">Устройства <span class="set-count">3</span></h3>
        <div class="set-row" data-поиск="проверка звука, динамики"><span class="set-row-label">Динамик:</span><span class="set-row-desc">Куда идёт звук</span><button>Сменить</button></div>
        <div data-поиск-когда="выбран режим рации" data-поиск-вкладка="рация">
          <div data-настройка="Клавиша рации"><span data-настройка-описание>Зажмите и говорите</span></div>
        </div>
        <div class="set-row"><span class="set-row-label">Громкость</span><span class="set-row-desc">Громкость</span></div>
        <div class="set-row"><span class="set-row-label">Громкость</span></div>
      </section>
      <section class="set-section"><h3 class="set-h">Камера</h3>
        <div class="set-grouphead" id="g"><b>Фон</b><i>Размытие или картинка</i></div><div class="set-card" id="card"></div>
        <div class="set-range" id="range"><div class="set-field"><span class="set-field-label">Яркость</span></div><p class="set-hint">От 0 до 100</p></div>
        <div class="form-row"><input aria-label="Зеркалить"><span class="form-hint form-hint-warn">нет</span><span class="form-hint">Как в зеркале</span></div>
      </section>`);
    const found = harvestPage(root, 'devices');
    expect(found.map((item) => item.запись)).toEqual([
      { раздел: 'devices', подпись: 'Голос и видео', описание: 'Микрофон и камера.', вид: 'раздел', номер: 0 },
      { раздел: 'devices', подпись: 'Устройства', вид: 'подраздел', номер: 0 },
      { раздел: 'devices', подраздел: 'Устройства', подпись: 'Динамик', описание: 'Куда идёт звук', вид: 'настройка', номер: 0, искать: ['проверка звука', 'динамики'] },
      { раздел: 'devices', подраздел: 'Устройства', подпись: 'Клавиша рации', описание: 'Зажмите и говорите', вид: 'настройка', номер: 0, когда: 'выбран режим рации', условно: true, вкладка: 'рация' },
      { раздел: 'devices', подраздел: 'Устройства', подпись: 'Громкость', вид: 'настройка', номер: 0 },
      { раздел: 'devices', подраздел: 'Устройства', подпись: 'Громкость', вид: 'настройка', номер: 1 },
      { раздел: 'devices', подпись: 'Камера', вид: 'подраздел', номер: 0 },
      { раздел: 'devices', подпись: 'Фон', описание: 'Размытие или картинка', вид: 'подраздел', номер: 0 },
      { раздел: 'devices', подраздел: 'Фон', подпись: 'Яркость', описание: 'От 0 до 100', вид: 'настройка', номер: 0 },
      { раздел: 'devices', подраздел: 'Фон', подпись: 'Зеркалить', описание: 'Как в зеркале', вид: 'настройка', номер: 0 },
    ]);
    expect(found[7]!.element.id).toBe('card');
    expect(found[8]!.element.id).toBe('range');
  });

  it.each([
    ['<div data-поиск-нет><div class="set-row"><span class="set-row-label">Скрыто</span></div></div>'],
    ['<div hidden><h3 class="set-h">Скрыто</h3></div>'],
    ['<div aria-hidden="true"><div data-настройка="Скрыто"></div></div>'],
    ['<div class="set-row"><span class="set-row-label"></span></div>'],
    ['<div class="set-field"><div class="set-row"></div></div>'],
  ])('leaves out %s', (html) => {
    expect(harvestPage(page(html), 'look')).toEqual([]);
  });

  it('takes nothing inside an element already taken', () => {
    const found = harvestPage(page('<div data-настройка="Тема"><div class="set-row"><span class="set-row-label">Внутри</span></div></div>'), 'look');
    expect(found.map((item) => item.запись.подпись)).toEqual(['Тема']);
  });
});
