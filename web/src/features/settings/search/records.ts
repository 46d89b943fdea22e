// The search record and the index file that holds them, checked whole when the file arrives.
import { z } from 'zod';

export const DEVICES = ['телефон', 'компьютер', 'браузер'] as const;
export type Device = (typeof DEVICES)[number];

export const searchRecordSchema = z
  .object({
    раздел: z.string().min(1),
    подраздел: z.string().min(1).optional(),
    подпись: z.string().min(1),
    описание: z.string().min(1).optional(),
    вид: z.enum(['раздел', 'подраздел', 'настройка']),
    номер: z.number().int().min(0),
    когда: z.string().min(1).optional(),
    условно: z.literal(true).optional(),
    искать: z.array(z.string().min(1)).optional(),
    вкладка: z.string().min(1).optional(),
    где: z.array(z.enum(DEVICES)).min(1).optional(),
  })
  .strict();

export type SearchRecord = z.infer<typeof searchRecordSchema>;

/** The section of records about places outside the window (the title bar, the text menu): a hit tells where. */
export const ELSEWHERE = 'elsewhere';
export const ELSEWHERE_TITLE = 'Вне настроек';

export const indexFileSchema = z.object({
  версия: z.literal(1),
  покрытие: z.object({ снимковСтраниц: z.number().int(), органов: z.number().int(), вМестах: z.number().int(), исключено: z.number().int() }),
  записи: z.array(searchRecordSchema),
});

export type IndexFile = z.infer<typeof indexFileSchema>;

/** The records that exist on the device: those without `где`, or naming it. */
export const entriesForDevice = (records: readonly SearchRecord[], device: Device): SearchRecord[] =>
  records.filter((record) => !record.где || record.где.includes(device));
