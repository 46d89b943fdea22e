// The bar of the selection mode: how many are chosen, and cancel or delete them.
export function SelectionBar({ count, atLimit, onCancel, onDelete }: { count: number; atLimit: boolean; onCancel: () => void; onDelete: () => void }) {
  return (
    <div className="feed-selection" role="region" aria-label="Выбор сообщений">
      <span>
        {`Выбрано ${count} `}
        {atLimit ? '— это предел за раз' : null}
      </span>
      <button type="button" className="button" onClick={onCancel}>
        Отмена
      </button>
      <button type="button" className="button danger" disabled={count === 0} onClick={onDelete}>
        Удалить
      </button>
    </div>
  );
}
