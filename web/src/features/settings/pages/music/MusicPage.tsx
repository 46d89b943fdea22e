// The music page: the sibling service's link when the session offers it, and the preview of the
// media player on this computer.
import { visibleInvisible } from '../../../../shared/wire/people';
import { useSettings } from '../settingSave';
import { useNow } from '../useNow';
import { MusicPreview } from './MusicPreview';
import { VorlaPanel } from './VorlaPanel';
import './music.css';

export default function MusicPage() {
  const settings = useSettings();
  const now = useNow();
  const privacyHidden = settings.hideActivity === true || visibleInvisible(settings, now) === true;
  return (
    <div className="set-page">
      <VorlaPanel />
      <MusicPreview privacyHidden={privacyHidden} />
    </div>
  );
}
