// The user card in its wide modal, as the versions and looks tabs open it.
import { Modal } from '../../../kit/Modal';
import { UserCard } from './UserCard';

export function UserCardModal({ id, onClose, onOpenStanding }: { id: string; onClose: () => void; onOpenStanding: (id: string) => void }) {
  return (
    <Modal title="Карточка пользователя" wide onClose={onClose}>
      <UserCard
        id={id}
        onChanged={() => undefined}
        onClose={onClose}
        onOpenStanding={() => {
          onClose();
          onOpenStanding(id);
        }}
      />
    </Modal>
  );
}
