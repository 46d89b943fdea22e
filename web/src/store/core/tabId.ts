// This tab's own id: read marks carry it, so that their echoes tell this tab from the others.
import { newUuid } from '../../shared/uuid';

export const TAB_ID = newUuid().replace(/-/g, '').slice(0, 12);
