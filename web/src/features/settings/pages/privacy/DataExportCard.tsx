// "Ваши данные": one export at a time, bound to the session the page opened under; a change of
// session aborts the running export and disables the button.
import { useEffect, useRef, useState } from 'react';
import { accountRefusalText } from '../account/accountRefusalText';
import { exportAccountData } from '../account/accountExport';
import { useSessionBound } from '../account/sessionBound';
import { pageToast } from '../pageToast';

const PLACE = 'Настройки';

export function DataExportCard() {
  const { owner, gone } = useSessionBound();
  const [busy, setBusy] = useState(false);
  const running = useRef<AbortController | null>(null);
  useEffect(() => {
    if (gone) running.current?.abort();
  }, [gone]);
  useEffect(() => () => running.current?.abort(), []);
  const download = async () => {
    const controller = new AbortController();
    running.current = controller;
    setBusy(true);
    try {
      const result = await exportAccountData({ signal: controller.signal, current: owner });
      if (result.ok) pageToast(PLACE, 'Файл с вашими данными скачивается.', PLACE, 'успех');
      else if (!result.fail.quiet) pageToast(PLACE, accountRefusalText(result.fail), PLACE);
    } catch {
      if (!controller.signal.aborted) pageToast(PLACE, 'Не удалось подготовить выгрузку. Проверьте соединение.', PLACE);
    } finally {
      if (running.current === controller) running.current = null;
      setBusy(false);
    }
  };
  return (
    <div className="set-card" data-настройка="Скачать мои данные">
      <p>Профиль, настройки, согласия, друзья, ваш чёрный список, серверы и ваши сообщения — одним файлом. Чужих сообщений в нём нет: это выгрузка о вас, а не о ваших собеседниках.</p>
      <p className="set-hint">Формат — NDJSON (строка на запись), открывается любым текстовым редактором. Запросить можно дважды в сутки.</p>
      {gone ? <p className="set-hint">Сессия изменилась. Откройте настройки заново для текущего аккаунта.</p> : null}
      <button type="button" className="button" aria-label="Скачать мои данные" aria-busy={busy || undefined} disabled={busy || gone} onClick={() => void download()}>
        Скачать
      </button>
    </div>
  );
}
