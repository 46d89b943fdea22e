import { UsersThree } from '@phosphor-icons/react';
import { ScreenPlaceholder } from './ScreenPlaceholder';

/** The friends page, in its plain form. */
export default function HomeView() {
  return (
    <ScreenPlaceholder icon={<UsersThree size={40} />} title="Друзья">
      Здесь будут друзья, заявки и кто чем занят.
    </ScreenPlaceholder>
  );
}
