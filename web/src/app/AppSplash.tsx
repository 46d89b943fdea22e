import { useEffect, useState } from 'react';
import { BrandMark } from '../kit/BrandMark';
import { bootTipIndex, TIPS } from './tips';

const LATE_AFTER_MS = 4000;
let lateClockStart: number | null = null;

/** The late notice counts from the boot splash's own clock, shared by every splash on screen. */
function lateStart(): number {
  if (lateClockStart === null) {
    lateClockStart = document.getElementById('boot') ? 0 : performance.now();
  }
  return lateClockStart;
}

export function AppSplash(props: {
  unavailable?: boolean;
  refusal?: string | null;
  leaving?: boolean;
  переход?: string | null;
  retry?: () => void;
}) {
  const dead = props.unavailable === true || Boolean(props.refusal);
  const [late, setLate] = useState(() => performance.now() - lateStart() >= LATE_AFTER_MS);
  useEffect(() => {
    if (dead || late) return;
    const timer = setTimeout(() => setLate(true), Math.max(0, LATE_AFTER_MS - (performance.now() - lateStart())));
    return () => clearTimeout(timer);
  }, [dead, late]);

  const leavingText = props.leaving
    ? props.переход === null || props.переход === undefined
      ? 'Выходим из аккаунта…'
      : props.переход === ''
        ? 'Готовим вход в другую учётную запись…'
        : `Переключаемся на ${props.переход}…`
    : null;
  const [lead, body] = TIPS[bootTipIndex()];

  return (
    <div className="app-splash" role="status" aria-label={leavingText ?? 'Загрузка QUORIN'}>
      <div className="app-splash-mark">
        <BrandMark size={64} waving paused={dead} />
        <div className="app-splash-name">QUORIN</div>
      </div>
      {dead ? (
        <div className="app-splash-dead">
          <h1>{props.refusal ? 'Вход не завершён' : 'Не удаётся связаться с сервером'}</h1>
          <p>{props.refusal ?? 'Проверьте связь. Если она в порядке — сервер сейчас недоступен, и мы продолжаем пробовать сами.'}</p>
          <button type="button" onClick={props.retry}>
            {props.refusal ? 'Повторить' : 'Повторить сейчас'}
          </button>
        </div>
      ) : leavingText ? (
        <p className="app-splash-tip">{leavingText}</p>
      ) : (
        <p className="app-splash-tip">
          <b>{lead}</b>
          {body}
        </p>
      )}
      {!dead && late ? <p className="app-splash-late">Загрузка идёт дольше обычного</p> : null}
    </div>
  );
}
