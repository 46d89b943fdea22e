// The settings page of the account's standing.
import { StandingPanel } from './StandingPanel';

export default function StandingPage() {
  return <StandingPanel />;
}
