// The line under each page: its error as an alert, its loading text politely.
export function StatusBar({ error, loading }: { error: string | null; loading?: string | null }) {
  return (
    <div className="dev-status">
      <p role="alert" className="dev-error">
        {error}
      </p>
      <p role="status" className="dev-loading">
        {loading}
      </p>
    </div>
  );
}
