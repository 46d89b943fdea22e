import { useNarrow } from '../../kit/narrow';
import { ActivityPanel } from './ActivityPanel';
import { FriendsPage } from './FriendsPage';
import './home.css';

/** Home's main column: the friends page, with the activity panel beside it on a wide window. */
export default function HomeView() {
  const narrow = useNarrow();
  return (
    <div className="home-view">
      <FriendsPage />
      {narrow ? null : <ActivityPanel />}
    </div>
  );
}
