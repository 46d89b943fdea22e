export function App() {
  return (
    <main data-app="quorin">
      <h1>QUORIN</h1>
    </main>
  );
}
