// The user's settings window: the sections this device and account list, the page of the chosen
// one, the profile at the head of the rail, sign-out, the log folder and the version at its foot.
import { useEffect, useMemo, useState } from 'react';
import { preloadChunk } from '../../kit/chunks';
import { useNarrow } from '../../kit/narrow';
import { PanelGuard } from '../../kit/PanelGuard';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { useOverlayBridge } from '../../services/desktop/overlayBridge';
import type { SessionUser } from '../../services/session/meRecord';
import { openProfileEditor } from '../../store';
import { SettingsShell } from './frame/SettingsShell';
import { PAGE_TABLE } from './pages/pageTable';
import { RailFoot, RailHead } from './RailParts';
import { deviceOf, loadUserIndex } from './userIndex';
import { isUserSection, pageHead, PROFILE_SECTIONS, settingsSectionFor, VOICE_ANCHORS, visibleGroups, type UserSection } from './userSections';
import './settingsModal.css';

export interface SettingsModalProps {
  user: SessionUser;
  onClose: () => void;
  section?: string | null;
  nonce?: number;
  списком?: boolean;
}

export const OVERLAY_STOPPED = 'Оверлей перестал отвечать, показ в игре выключен. Перезапустите QUORIN — раздел вернётся.';
export const OVERLAY_WINDOWS_ONLY = 'Оверлей в играх работает только в приложении QUORIN для Windows.';

function SectionPage({ section, overlayUp, shell }: { section: UserSection; overlayUp: boolean; shell: boolean }) {
  if (section === 'overlay' && !overlayUp) return <p className="settings-unavailable">{shell ? OVERLAY_STOPPED : OVERLAY_WINDOWS_ONLY}</p>;
  const { Page, guard } = PAGE_TABLE[section];
  return (
    <PanelGuard название={guard?.название ?? pageHead(section).title} ждём={guard ? guard.ждём : null}>
      <Page />
    </PanelGuard>
  );
}

export default function SettingsModal({ user, onClose, section, nonce = 0, списком = false }: SettingsModalProps) {
  const phone = useNarrow();
  const shell = isDesktopShell();
  const bridgeFailed = useOverlayBridge((state) => state.overlayBridgeFailed);
  // The desktop program has the overlay wherever it runs, until its bridge fails.
  const overlayUp = shell && !bridgeFailed;
  const groups = useMemo(() => visibleGroups({ shell, phone, overlay: overlayUp, bots: user.bots === true }), [shell, phone, overlayUp, user.bots]);

  // Every new opening request sets the page again; a repeated anchor request counts up and scrolls again.
  const [opened, setOpened] = useState({ nonce, active: settingsSectionFor(section), anchor: anchorFor(section, 0) });
  if (opened.nonce !== nonce) setOpened({ nonce, active: settingsSectionFor(section), anchor: anchorFor(section, (opened.anchor?.n ?? 0) + 1) ?? opened.anchor });
  const active = isUserSection(opened.active) ? opened.active : 'account';

  useEffect(() => preloadChunk('обрезка'), []);

  const select = (id: string) => {
    if (PROFILE_SECTIONS.has(id)) return openProfileEditor();
    setOpened((now) => ({ ...now, active: id }));
  };

  const device = deviceOf({ shell, phone });
  return (
    <SettingsShell
      title="Настройки"
      вид="пользователь"
      groups={groups}
      active={active}
      onSelect={select}
      onClose={onClose}
      head={pageHead(active)}
      поднять={nonce}
      начатьСоСписка={списком}
      якорь={opened.anchor ?? undefined}
      railHead={<RailHead user={user} onEdit={openProfileEditor} />}
      railFoot={<RailFoot shell={shell} />}
      searchable
      загрузитьУказатель={() => loadUserIndex(device)}
    >
      <SectionPage section={active} overlayUp={overlayUp} shell={shell} />
    </SettingsShell>
  );
}

function anchorFor(section: string | null | undefined, n: number): { n: number; подпись: string } | null {
  const подпись = section ? VOICE_ANCHORS[section] : undefined;
  return подпись ? { n, подпись } : null;
}
