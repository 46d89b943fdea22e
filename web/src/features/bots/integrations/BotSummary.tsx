// A bot as the catalogue and the server's list show it: picture, name with its tags, description
// and one line about it.
import { Avatar } from '../../../kit/Avatar';
import { BotTag } from '../../chat';

interface Props {
  name: string;
  serviceId: string;
  picture: string | null;
  official: boolean;
  description: string;
  line: string;
}

export function BotSummary({ name, serviceId, picture, official, description, line }: Props) {
  return (
    <>
      <Avatar name={name} seed={serviceId} src={picture} size={40} />
      <div className="bot-summary">
        <strong>
          {name} <BotTag />
          {official ? <span className="bot-official">Официальный</span> : null}
        </strong>
        {description ? <p>{description}</p> : null}
        <span className="catalog-meta">{line}</span>
      </div>
    </>
  );
}
