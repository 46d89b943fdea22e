// "Звонки за 30 дней" in the user card: the summary, the rule of a bad call and the latest calls.
import { FigureList } from '../FigureList';
import { FailureNote } from '../ListStates';
import { useConsoleRead } from '../useConsoleRead';
import { badReasons, callLength, callNumbers, callPlace, perMille } from './callWords';
import { userCallsSchema } from './callsWire';
import { callEndText, dateTimeText } from './userWords';

export function UserCalls({ id }: { id: string }) {
  const read = useConsoleRead(`/api/admin/users/${encodeURIComponent(id)}/calls`, userCallsSchema);
  const calls = read.data;
  return (
    <section aria-label="Звонки за 30 дней" className="admin-worn">
      <h4>Звонки за 30 дней</h4>
      {calls === null ? (
        read.error ? (
          <FailureNote text="Звонки не загрузились — это не «звонков не было»." reason={read.error} onRetry={read.reload} />
        ) : (
          <p className="admin-muted" role="status">
            Загружаем звонки…
          </p>
        )
      ) : calls.всего === 0 ? (
        <p className="admin-muted">За 30 дней звонков не было — отчёты хранятся месяц.</p>
      ) : (
        <>
          <FigureList
            rows={[
              ['звонков', calls.всего],
              ['плохих', <span className={calls.плохих > 0 ? 'admin-error' : undefined}>{calls.плохих}</span>],
              ['оборвалось', calls.оборвалось],
              ['переподключений', calls.переподключений],
              ['потери, медиана', calls.потериМедPm === null ? '—' : perMille(calls.потериМедPm)],
              ['задержка, медиана', calls.задержкаМедМс === null ? '—' : `${calls.задержкаМедМс} мс`],
            ]}
          />
          <p className="admin-muted">
            Плохой звонок — потери от {perMille(calls.пороги.потериPm)}, задержка от {calls.пороги.задержкаМс} мс, досинтез от {perMille(calls.пороги.замазкаPm)}, переподключение или обрыв.
            {calls.звонки.length < calls.всего ? ` Ниже — последние ${calls.звонки.length} из ${calls.всего}.` : ''}
          </p>
          <ul className="admin-rows">
            {calls.звонки.map((call) => (
              <li key={call.начат} className="admin-row">
                <span className="admin-row-main">
                  <strong>
                    {dateTimeText(call.начат)}
                    {call.сек !== null ? ` · ${callLength(call.сек)}` : ''} · {call.окончен ? callEndText(call.почему, call.кто) : 'отчёт не дописан'}
                  </strong>
                  <span className="admin-muted">{callPlace(call)}</span>
                  <span className="admin-muted">{callNumbers(call)}</span>
                  {call.плохо.length > 0 ? <span className="admin-error">Плохо: {badReasons(call)}</span> : null}
                </span>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
