import { describe, expect, it } from 'vitest';
import { islandView, stageWhileDown } from './connectionIsland';

const status = (changes = {}) => ({ подключаемся: false, следующая: null, причина: null, ...changes });

describe('connection island', () => {
  it.each([
    [1999, 'тихо'],
    [2000, 'подключаемся'],
    [11_999, 'подключаемся'],
    [12_000, 'нет-связи'],
  ])('%i ms after the drop the stage is %s', (elapsed, stage) => {
    expect(stageWhileDown(elapsed)).toBe(stage);
  });

  it.each([
    ['quiet', 'тихо', {}, true, null],
    ['back online', 'снова', {}, true, ['Снова в сети', null, false, false]],
    ['connecting', 'подключаемся', { подключаемся: true }, true, ['Подключаемся…', null, false, false]],
    ['a retry 7.2 s ahead', 'нет-связи', { следующая: 7200 }, true, ['Нет связи', 'повтор через 8 с', true, true]],
    ['connecting after long', 'нет-связи', { подключаемся: true }, true, ['Нет связи', 'подключаемся…', true, true]],
    ['device offline', 'подключаемся', {}, false, ['Нет интернета', null, false, true]],
    ['server restarting, lost', 'нет-связи', { причина: 'перезапуск', следующая: 3100 }, true, ['Сервер обновляется', 'ещё 4 с', false, true]],
    ['server restarting, early', 'подключаемся', { причина: 'перезапуск', следующая: 3100 }, true, ['Сервер обновляется', null, false, false]],
    ['server asks to wait', 'подключаемся', { причина: 'сервер-просит', следующая: 10_000 }, true, ['Сервер занят', 'ещё 10 с', false, true]],
  ] as const)('%s', (_, stage, changes, online, expected) => {
    const view = islandView(stage, status(changes), online, 0);
    expect(view && [view.title, view.second, view.retry, view.details]).toEqual(expected);
  });
});
