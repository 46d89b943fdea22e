// What the session's own frames change: limits, the user's level, ceilings and settings, the ping;
// and the one place that registers every domain's frame handlers.
import { applyCapabilityLevels } from '../../shared/capabilities';
import { применитьОтклонения } from '../../shared/ceilings';
import { useSession } from '../../services/session/useSession';
import { takeSettingsFrame } from './settingsSync';
import { setSession } from './setSession';
import { dispatchFrame, onFrames, receiveGatewayFrame, type FrameBody, type FrameHandler } from '../core/frames';
import { installCallFrames, installOutgoingCallFrames, installVoiceFrames } from '../calls';
import { installChatFrames } from '../chat';
import { installExpressionFrames } from '../expressions';
import { installGuildFrames } from '../guilds';
import { installPeopleFrames, installPeopleListFrames } from '../people';
import { installThreadFrames } from '../threads';
import { installViewFrames } from '../view';

const str = (value: unknown): value is string => typeof value === 'string';
const obj = (value: unknown): value is FrameBody => value !== null && typeof value === 'object' && !Array.isArray(value);

const SESSION_FRAMES: Record<string, FrameHandler> = {
  'me:level': (d) => {
    const user = useSession.getState().user;
    if (!user || (d.level !== 'подписка' && d.level !== 'все') || (d.levelUntil !== null && !(str(d.levelUntil) && Number.isFinite(Date.parse(d.levelUntil))))) return;
    useSession.setState({ user: { ...user, level: d.level, levelUntil: d.levelUntil } });
  },
  'ceilings:update': (d) => {
    if (!Array.isArray(d)) return;
    const refusals = применитьОтклонения(d as never);
    if (refusals.length > 0) console.warn(`потолки: живая правка не применена — ${refusals.join('; ')}`);
  },
  'capabilities:update': (d) => {
    if (!Array.isArray(d)) return;
    const errors = applyCapabilityLevels(d);
    if (errors.length > 0) console.warn('capabilities: live policy was not applied', errors);
  },
  'me:ceilings': (d) => {
    const session = useSession.getState();
    if (!session.user) return;
    const ceilings = obj(d.ceilings) ? Object.fromEntries(Object.entries(d.ceilings).filter(([, value]) => Number.isSafeInteger(value) && (value as number) > 0)) : {};
    const user = { ...session.user };
    if (Object.keys(ceilings).length > 0) user.ceilings = ceilings;
    else delete user.ceilings;
    useSession.setState({ user });
  },
  settings: (d) => takeSettingsFrame(d),
  pong: (d) => {
    if (typeof d.at === 'number') setSession({ wsPing: Math.max(0, Date.now() - d.at) });
  },
};

let installed = false;

/** Registers every domain's frame handlers, once: the store's entry calls it before any frame can come in. */
export function installFrameHandlers(): void {
  if (installed) return;
  installed = true;
  onFrames(SESSION_FRAMES);
  installCallFrames();
  installVoiceFrames();
  installOutgoingCallFrames();
  installChatFrames();
  installExpressionFrames();
  installGuildFrames();
  installPeopleFrames();
  installPeopleListFrames();
  installThreadFrames();
  installViewFrames();
}

/** The dispatcher: every server frame passes through here. */
export const onEvent = dispatchFrame;

/** In front of the dispatcher: receipts and connection-bound frames. */
export const onGatewayFrame = receiveGatewayFrame;

