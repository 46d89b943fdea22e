// What the session's own frames change: limits, the user's level, ceilings and settings, the ping;
// and the one place that loads every domain's frame handlers.
import { applyCapabilityLevels } from '../../shared/capabilities';
import { применитьОтклонения } from '../../shared/ceilings';
import { useSession } from '../../services/session/useSession';
import { takeSettingsFrame } from './settingsSync';
import { setSession } from './setSession';
import { dispatchFrame, onFrame, receiveGatewayFrame, type FrameBody, type FrameHandler } from '../core/frames';
import { FRAME_SCHEMA_BY_TYPE } from '../../shared/wire/frameSchemas';
// Each domain registers its frame types when its module loads.
import '../calls';
import '../chat';
import '../expressions';
import '../guilds';
import '../people';
import '../threads';
import '../view';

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

for (const [type, handler] of Object.entries(SESSION_FRAMES)) onFrame(type, FRAME_SCHEMA_BY_TYPE[type], handler);

/** The dispatcher: every server frame passes through here. */
export const onEvent = dispatchFrame;

/** In front of the dispatcher: receipts and connection-bound frames. */
export const onGatewayFrame = receiveGatewayFrame;

