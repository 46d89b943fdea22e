// The server's current values shown under a draft that was carried onto them, for a look before saving.
import { useStore } from 'zustand';
import { useApp } from '../../../store';
import { ServerValues } from '../ServerValues';
import type { OverviewEditor } from './overviewEditor';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const VERIFICATION: Readonly<Record<string, string>> = {
  open: 'Все участники',
  verified: 'Вошедшие через Steam',
  aged: 'Аккаунты старше суток',
  settled: 'Участники дольше 10 минут',
};

function useChannelName(id: string | null, none: string): string {
  const name = useApp((state) => (id ? state.guild?.channels.find((channel) => channel.id === id)?.name : undefined));
  if (!id) return none;
  return name ?? 'Недоступный канал';
}

export function ReviewBlock({ editor }: { editor: OverviewEditor }) {
  const state = useStore(editor);
  const server = state.base;
  const system = useChannelName(server?.systemChannelId ?? null, 'По умолчанию');
  const afk = useChannelName(server?.afkChannelId ?? null, 'Не уводить');
  if (!server) return null;
  const rows: [string, React.ReactNode][] = [
    ['Название', server.name],
    ['Значок сервера', server.icon ? <img src={resolveApiUrlMaybe(server.icon)} alt="" width={32} height={32} className="gs-review-icon" /> : 'Не установлен'],
    ['Список участников', server.memberListLabel ?? 'Участники'],
    ['Системный канал', system],
    ['Канал для отошедших', afk],
    ['Через сколько молчания', `${Math.round(server.afkTimeoutSecs / 60)} мин.`],
    ['Кто может писать', VERIFICATION[server.verification]],
    ['Цель по бустам', server.boostGoal > 0 ? String(server.boostGoal) : 'Не назначена'],
    ['Шкала бустов', server.boostBarShown ? 'Включена' : 'Выключена'],
  ];
  return (
    <div className="gs-review" role="status">
      <p>{state.message}</p>
      <details>
        <summary>Актуальные значения на сервере</summary>
        <ServerValues rows={rows} />
      </details>
      <button type="button" className="gs-button" onClick={editor.keepDraft}>
        Значения проверены, оставить мой черновик
      </button>
      <p className="set-hint">Сохранение применит только изменённые вами поля. «Сброс» заменит черновик актуальными настройками.</p>
    </div>
  );
}
