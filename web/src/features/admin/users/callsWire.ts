// A person's calls of the last 30 days as the service reports them.
import { z } from 'zod';

const figure = z.number().nonnegative().nullable();
const count = z.number().int().nonnegative();

export const callSchema = z.object({
  начат: z.string().max(64),
  сек: figure,
  оболочка: z.enum(['web', 'desktop', 'mobile']),
  версия: z.string().max(200).nullable(),
  движок: z.string().max(40).nullable(),
  платформа: z.string().max(40).nullable(),
  окончен: z.boolean(),
  почему: z.string().max(40).nullable(),
  кто: z.string().max(40).nullable(),
  плохо: z.array(z.string().max(40)).max(10),
  потериСрPm: figure,
  потериМаксPm: figure,
  задержкаМедМс: figure,
  задержкаМаксМс: figure,
  буферP95Мс: figure,
  замазкаСрPm: figure,
  переподключений: count.nullable(),
  возобновлений: count.nullable(),
});
export type Call = z.infer<typeof callSchema>;

export const userCallsSchema = z.object({
  всего: count,
  плохих: count,
  оборвалось: count,
  переподключений: count,
  потериМедPm: figure,
  задержкаМедМс: figure,
  пороги: z.object({ потериPm: count, задержкаМс: count, замазкаPm: count }),
  звонки: z.array(callSchema).max(100),
});
export type UserCalls = z.infer<typeof userCallsSchema>;
