// The record one guide page is drawn from, checked whole before it is drawn or written to a file.
import { z } from 'zod';
import { GUIDE_PATHS } from '../../services/router/publicPaths';

const link = z.object({ href: z.string().min(1), text: z.string().min(1) }).strict();
const richText = z.union([z.string(), z.array(z.union([z.string(), link])).min(1)]);
const sources = z.array(link);
const lines = z.array(z.string().min(1)).min(1);

const block = z.discriminatedUnion('kind', [
  z.object({ kind: z.literal('p'), text: richText }).strict(),
  z.object({ kind: z.literal('list'), items: z.array(richText).min(1) }).strict(),
  z.object({ kind: z.literal('steps'), items: z.array(z.object({ title: z.string().min(1), text: richText }).strict()).min(1) }).strict(),
  z
    .object({
      kind: z.literal('timeline'),
      items: z.array(z.object({ iso: z.iso.date(), date: z.string().min(1), text: richText, sources, main: z.boolean().optional() }).strict()).min(1),
    })
    .strict(),
  z
    .object({
      kind: z.literal('compare'),
      caption: z.string().min(1),
      rival: z.string().min(1),
      rows: z.array(z.object({ what: z.string().min(1), quorin: richText, rival: richText, sources }).strict()).min(1),
    })
    .strict(),
  z.object({ kind: z.literal('split'), columns: z.array(z.object({ title: z.string().min(1), items: z.array(richText).min(1) }).strict()).min(2) }).strict(),
  z.object({ kind: z.literal('facts'), items: z.array(z.object({ term: z.string().min(1), value: z.string().min(1), note: richText, sources }).strict()).min(1) }).strict(),
  z.object({ kind: z.literal('games') }).strict(),
  z.object({ kind: z.literal('templates') }).strict(),
]);

export const guideRecordSchema = z
  .object({
    path: z.enum(GUIDE_PATHS),
    crumb: z.object({ parent: z.enum(GUIDE_PATHS), name: z.string().min(1) }).strict().optional(),
    h1: lines,
    lede: richText,
    updated: z.object({ iso: z.iso.date(), text: z.string().min(1) }).strict().optional(),
    panel: z.object({ tone: z.string(), reverse: z.boolean(), art: z.string().min(1), title: lines, text: richText }).strict(),
    sections: z.array(z.object({ id: z.string().regex(/^[a-z0-9-]+$/), title: z.string().min(1), blocks: z.array(block).min(1) }).strict()).min(1),
    faq: z.array(z.object({ question: z.string().min(1), answer: richText }).strict()).min(1),
  })
  .strict();

export type GuideRecord = z.infer<typeof guideRecordSchema>;
export type GuideBlock = z.infer<typeof block>;
export type RichText = z.infer<typeof richText>;
export type SourceLink = z.infer<typeof link>;

export const DEFAULT_DATE = { iso: '2026-10-17', text: '17 октября 2026' } as const;
export const LATER_DATE = { iso: '2026-11-28', text: '28 ноября 2026' } as const;

export const guideDate = (guide: GuideRecord) => guide.updated ?? DEFAULT_DATE;
