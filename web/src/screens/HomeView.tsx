import { useNarrow } from '../frame/narrow';
import { ActivityPanel } from '../home/ActivityPanel';
import { FriendsPage } from '../home/FriendsPage';
import '../home/home.css';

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
