// Every keyboard shortcut by group: the list itself, and the window that shows it.
import { Fragment } from 'react';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { Modal } from '../../kit/Modal';
import { onMac } from './combos';
import { keysShown } from './shortcutKeys';
import { GROUPS, SHORTCUTS } from './table';
import './shortcuts.css';

export function ShortcutList() {
  const shell = isDesktopShell();
  const mac = onMac();
  return (
    <div className="shortcut-list">
      {GROUPS.map((group) => (
        <section key={group} className="shortcut-group" aria-label={group}>
          <h4>{group}</h4>
          <dl>
            {SHORTCUTS.filter((entry) => entry.group === group).map((entry) => {
              const { keys, note } = keysShown(entry, shell, mac);
              return (
                <div key={entry.id} className="shortcut-line" data-id={entry.id}>
                  <dt>{entry.label}</dt>
                  <dd>
                    {keys.map((text, index) => (
                      <Fragment key={text}>
                        {index > 0 ? <span className="shortcut-or"> или </span> : null}
                        <kbd>{text}</kbd>
                      </Fragment>
                    ))}
                    {note ? <span className="shortcut-note"> {note}</span> : null}
                  </dd>
                </div>
              );
            })}
          </dl>
        </section>
      ))}
    </div>
  );
}

export function ShortcutsModal({ onClose }: { onClose: () => void }) {
  return (
    <Modal title="Сочетания клавиш" wide onClose={onClose} className="shortcut-window">
      <ShortcutList />
    </Modal>
  );
}
