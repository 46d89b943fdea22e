import { describe, expect, it } from 'vitest';
import { STEP_KINDS, verdict, type DiagnosisRow, type StepKind } from './verdict';

const ok: DiagnosisRow = { name: 'x', ok: true, ms: 1, detail: '', род: STEP_KINDS.other };
const down = (род: StepKind): DiagnosisRow => ({ ...ok, ok: false, род });

describe('offline verdict', () => {
  it.each([
    [[down(STEP_KINDS.other), down(STEP_KINDS.road), down(STEP_KINDS.road), down(STEP_KINDS.other)], 'Имя quoval.ru не превращается в адрес.'],
    [[ok, down(STEP_KINDS.service), down(STEP_KINDS.road), down(STEP_KINDS.other)], 'Наш сервер отказал в соединении.'],
    [[ok, down(STEP_KINDS.road), down(STEP_KINDS.road), down(STEP_KINDS.other)], 'Адрес сервера молчит с этого подключения.'],
    [[ok, down(STEP_KINDS.road), ok, down(STEP_KINDS.other)], 'Порт 443 закрыт, а порт 80 отвечает.'],
    [[ok, ok, ok, down(STEP_KINDS.other)], 'Проверочный HTTPS-запрос не выполнен.'],
    [[ok, ok, ok, ok], 'Проверочный HTTPS-запрос выполнен.'],
  ])('%#: %s', (rows, headline) => {
    expect(verdict('quoval.ru', rows[0], rows[1], rows[2], rows[3])[0]).toBe(headline);
  });

  it('reads a refused port in the spelling the shell writes', () => {
    // The native record writes the service's side in lower case.
    expect(verdict('quoval.ru', ok, down('мы'), down(STEP_KINDS.road), ok)[0]).toBe('Наш сервер отказал в соединении.');
  });
});
