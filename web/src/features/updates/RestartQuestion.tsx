// The question before an update would end a call: now, after the call (the default), or not yet.
export type RestartKind = 'app' | 'site';

const TEXTS: Record<RestartKind, { title: string; explainer: string }> = {
  app: { title: 'Обновить QUORIN сейчас?', explainer: 'Перезапуск прервёт звонок' },
  site: { title: 'Перезагрузить страницу?', explainer: 'Перезагрузка прервёт звонок' },
};

export function RestartQuestion({ kind, onCancel, onNow, onAfterCall }: { kind: RestartKind; onCancel: () => void; onNow: () => void; onAfterCall: () => void }) {
  const texts = TEXTS[kind];
  return (
    <div className="title-update-question" role="alertdialog" aria-label={texts.title}>
      <strong>{texts.title}</strong>
      <p>{texts.explainer}</p>
      <p>Можно продолжить разговор — обновление подождёт его окончания.</p>
      <div className="title-update-actions">
        <button type="button" onClick={onCancel}>
          Отмена
        </button>
        <button type="button" onClick={onNow}>
          Сейчас
        </button>
        <button type="button" className="primary" autoFocus onClick={onAfterCall}>
          После звонка
        </button>
      </div>
    </div>
  );
}
