// Building blocks of the schemas of the service's gateway frames: a frame keeps the keys its schema
// does not name, since some handlers pass the payload on as it came.
import { z } from 'zod';

export const frameId = z.string().min(1).max(64);
export const frameIds = z.array(z.string());
export const frameTime = z.string().max(40);
export const frameCount = z.number().finite();
/** Journal cursors "N-M". */
export const frameCursor = z.string().max(40);
export const noFields = z.looseObject({});
export const frame = z.looseObject;
/** A key left out in the slim wire form: absent or null. */
export const slim = <T extends z.ZodType>(schema: T) => schema.nullish();
