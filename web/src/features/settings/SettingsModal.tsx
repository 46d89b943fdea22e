// The settings window, in its plain form.
import { GearSix } from '@phosphor-icons/react';
import { Modal } from '../../kit/Modal';
import { ScreenPlaceholder } from './ScreenPlaceholder';

export default function SettingsModal({ onClose }: { onClose: () => void }) {
  return (
    <Modal title="Настройки" onClose={onClose} wide>
      <ScreenPlaceholder icon={<GearSix size={40} />} title="Настройки">
        Разделы настроек появятся здесь.
      </ScreenPlaceholder>
    </Modal>
  );
}
