// A test-only page: the user settings window whose every section shows the tall demo page below
// (the browser test builds it with that page in place of the pending one), opened by `openAt`.
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../src/app/app.css';
import '../../src/app/frame.css';
import SettingsModal from '../../src/features/settings/SettingsModal';
import type { SessionUser } from '../../src/services/session/meRecord';
import { useSession } from '../../src/services/session/useSession';

const USER: SessionUser = { steamId64: 'local:demo', name: 'Аня', avatar: null, status: 'online', provider: 'local', settings: {} };
useSession.setState({ user: USER });

let open: (section: string) => void = () => undefined;

function Demo() {
  const [request, setRequest] = useState({ section: 'account', nonce: 0 });
  open = (section) => flushSync(() => setRequest((now) => ({ section, nonce: now.nonce + 1 })));
  return <SettingsModal user={USER} section={request.section} nonce={request.nonce} onClose={() => undefined} />;
}

declare global {
  interface Window {
    openAt(section: string): void;
  }
}
window.openAt = (section) => open(section);
createRoot(document.getElementById('demo')!).render(<Demo />);
