// The saved accounts while they load: a skeleton, or the failure with a way to try again.
import { ListSkeleton } from '../../kit/Loaders';

export function AccountsLoadState({ loaded, failed, retry, retryClassName }: { loaded: boolean; failed: boolean; retry: () => void; retryClassName: string }) {
  return (
    <>
      {!loaded && !failed ? <ListSkeleton rows={2} label="Загружаем учётные записи…" /> : null}
      {failed ? (
        <p className="account-error" role="alert">
          Не удалось загрузить учётные записи{' '}
          <button type="button" className={retryClassName} onClick={retry}>
            Повторить
          </button>
        </p>
      ) : null}
    </>
  );
}
