import { FriendsPage } from '../home/FriendsPage';
import '../home/home.css';

/** Home's main column: the friends page. */
export default function HomeView() {
  return <FriendsPage />;
}
