// "Голос": the service-wide switch between the application's own voice and in-page calls, and the
// live voice rooms, read every 5 seconds while the page is visible.
import { useState } from 'react';
import { FailureNote, StaleBanner } from '../ListStates';
import { UNCONFIRMED_TEXT } from '../limits/limitsEditor';
import { PersonRow } from '../PersonRow';
import { PersonTags } from '../PersonTags';
import { useConsoleRead } from '../useConsoleRead';
import { usePolling } from '../usePolling';
import { saveConfig } from './configSave';
import { runtimeConfigSchema, voiceRoomsSchema } from './runtimeWire';

const ROOMS_MS = 5000;
const NATIVE = 'voice.native';

function NativeSwitch() {
  const config = useConsoleRead('/api/admin/configuration/runtime', runtimeConfigSchema);
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const entry = config.data?.entries.find((item) => item.key === NATIVE);
  if (!config.data || !entry) return config.error ? <p className="admin-error">Выключатель звука через приложение не загрузился. {config.error}</p> : null;
  const on = entry.value === 1;
  const editable = config.data.canEdit && !entry.readonlyReason;
  const toggle = async () => {
    if (busy || !config.data) return;
    setBusy(true);
    const reason = on ? 'Вкладка «Голос»: звук через приложение выключен у всех, звонки через браузер' : 'Вкладка «Голос»: звук через приложение включён у всех';
    const result = await saveConfig('runtime', config.data.revision, reason, [{ key: NATIVE, value: on ? 0 : 1 }]);
    setBusy(false);
    setNote(result.вид === 'сохранено' ? null : result.вид === 'конфликт' ? 'Настройки только что поменяли — значение перечитано, нажмите ещё раз.' : result.вид === 'неизвестно' ? UNCONFIRMED_TEXT : result.text);
    if (result.вид !== 'отказ') config.reload();
  };
  return (
    <section className="admin-panel" aria-label="Звук через приложение у всех">
      <label className="admin-switch">
        <input type="checkbox" checked={on} disabled={!editable || busy} onChange={() => void toggle()} />
        <strong>Звук через приложение у всех</strong>
      </label>
      <p className="admin-muted">
        {on ? 'Включён: в приложении звонки идут его собственным звуком. Выключите — все пойдут через браузер.' : 'Выключен: все звонки идут через браузер. Включите — приложение снова возьмёт звук на себя.'} Со следующего входа в звонок.
      </p>
      {!editable ? <p className="admin-note">{entry.readonlyReason ?? 'Менять может основатель — здесь только просмотр.'}</p> : null}
      {note ? (
        <p className="admin-error" role="alert">
          {note}
        </p>
      ) : null}
    </section>
  );
}

function Rooms() {
  const rooms = useConsoleRead('/api/admin/voice', voiceRoomsSchema, undefined, true);
  usePolling(rooms.reload, ROOMS_MS);
  if (!rooms.data) return rooms.error ? <FailureNote text="Комнаты не загрузились — это не «никто не разговаривает»." reason={rooms.error} onRetry={rooms.reload} /> : <p className="admin-muted">Загружаем комнаты…</p>;
  const list = rooms.data.rooms;
  const people = list.reduce((sum, room) => sum + room.count, 0);
  return (
    <section className="admin-panel" aria-label="Голосовые комнаты">
      {rooms.error ? <StaleBanner text={`Комнаты могли измениться — обновить не вышло. ${rooms.error} Следующая попытка — сама, через 5 с.`} onRetry={rooms.reload} /> : null}
      {list.length === 0 ? (
        <p className="admin-muted">Сейчас никто не разговаривает.</p>
      ) : (
        <p className="admin-muted">
          {list.length} комнат, {people} человек. Пока вкладка видна — каждые 5 секунд.
        </p>
      )}
      {list.map((room) => (
        <div key={room.channelId} className="admin-room">
          <h3>
            {room.kind === 'group' ? (room.groupName ? `Группа «${room.groupName}»` : 'Группа без названия') : room.dm ? 'Личный звонок' : `${room.channelName ?? room.channelId}${room.guildName ? ` · ${room.guildName}` : ''}`} <span className="admin-tag">{room.count}</span>
          </h3>
          {room.users.length === 0 ? <p className="admin-muted">В комнате никого — она вот-вот закроется.</p> : null}
          <ul className="admin-rows">
            {room.users.map((user) => (
              <PersonRow
                key={user.id}
                id={user.id}
                name={user.name}
                avatar={user.avatar}
                line={user.id}
                marks={
                  <>
                    {user.muted ? <span className="admin-tag">микрофон выкл</span> : null}
                    {user.deafened ? <span className="admin-tag">звук выкл</span> : null}
                    {user.sharing ? <span className="admin-tag">эфир</span> : null}
                    {user.cam ? <span className="admin-tag">камера</span> : null}
                    <PersonTags isAdmin={false} banned={false} clients={user.clients} />
                  </>
                }
              />
            ))}
          </ul>
        </div>
      ))}
    </section>
  );
}

export function VoiceTab() {
  return (
    <div className="admin-tab">
      <NativeSwitch />
      <Rooms />
    </div>
  );
}
