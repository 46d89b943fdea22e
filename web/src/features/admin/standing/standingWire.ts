// The standing tab's answers: the appeals queue and one person's standing card.
import { z } from 'zod';

const time = z.string().max(64).refine((text) => !Number.isNaN(Date.parse(text)));
export const SEVERITIES = ['light', 'medium', 'heavy'] as const;
export type Severity = (typeof SEVERITIES)[number];
export const SEVERITY_LABELS: Record<Severity, string> = { light: 'лёгкое', medium: 'среднее', heavy: 'тяжёлое' };

export const appealSchema = z.object({
  id: z.string().min(1).max(64),
  userId: z.string(),
  name: z.string().nullable(),
  avatar: z.string().nullable(),
  severity: z.enum(SEVERITIES),
  reason: z.string(),
  details: z.string().nullable(),
  appealText: z.string(),
  expiresAt: time,
  cursor: z.string(),
});
export type Appeal = z.infer<typeof appealSchema>;

const violationSchema = z.object({
  id: z.string().min(1).max(64),
  severity: z.enum(SEVERITIES),
  reason: z.string(),
  details: z.string().nullable(),
  source: z.string(),
  createdBy: z.string().optional(),
  reportId: z.string().optional(),
  appeal: z.string(),
  active: z.boolean(),
  createdAt: time,
  expiresAt: time,
  revokedAt: time.nullable(),
});
export type Violation = z.infer<typeof violationSchema>;

const count = z.number().int().nonnegative();

/** The card of `userId`: its own id, at most 50 violations with unique ids, a cursor only beside some. */
export const standingCardSchema = (userId: string) =>
  z
    .object({
      userId: z.literal(userId),
      name: z.string().nullable(),
      level: count,
      weight: count,
      levelName: z.string(),
      until: time.nullable(),
      restrictions: z.array(z.string()).max(64),
      reports: z.object({ reviewed: count, upheld: count }),
      действующихВсего: count.optional(),
      курсорНарушений: z.string().min(1).max(512).nullable().optional(),
      violations: z.array(violationSchema).max(50),
    })
    .refine((card) => new Set(card.violations.map((item) => item.id)).size === card.violations.length)
    .refine((card) => !card.курсорНарушений || card.violations.length > 0);
