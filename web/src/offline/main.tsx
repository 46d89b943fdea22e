import { createRoot } from 'react-dom/client';

function OfflinePage() {
  return (
    <main>
      <h1>Нет связи с сервисом</h1>
    </main>
  );
}

const root = document.getElementById('root');
if (root) createRoot(root).render(<OfflinePage />);
