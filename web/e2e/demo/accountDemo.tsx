// A test-only page: the account or sessions page of the settings window on its own, signed in
// through the stand-in, so the browser tests can walk and picture it before the window holds it.
// Never part of the shipped client.
import { createRoot } from 'react-dom/client';
import '../../src/app/app.css';
import '../../src/app/frame.css';
import '../../src/features/settings/frame/settingsShell.css';
import { ConfirmHost } from '../../src/kit/confirm';
import { Toaster } from '../../src/kit/Toaster';
import { useSession } from '../../src/services/session/useSession';
import AccountPage from '../../src/features/settings/pages/account/AccountPage';
import SessionsPage from '../../src/features/settings/pages/sessions/SessionsPage';

const params = new URLSearchParams(location.search);
if (params.get('theme')) document.documentElement.setAttribute('data-тема', params.get('theme') as string);

await useSession.getState().load();
createRoot(document.getElementById('demo')!).render(
  <main className="settings-page" style={{ maxWidth: 760, margin: '0 auto', minHeight: '100vh', background: 'var(--f-main)' }}>
    <h2>{params.get('page') === 'sessions' ? 'Активные сеансы' : 'Учётная запись'}</h2>
    {params.get('page') === 'sessions' ? <SessionsPage /> : <AccountPage />}
    <ConfirmHost />
    <Toaster />
  </main>,
);
