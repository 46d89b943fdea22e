// The shell's pop-out viewer window as it reports itself: valid only with a generation of digits
// without a leading zero and four booleans.
import { z } from 'zod';

export const viewerWindowStateSchema = z.object({
  generation: z.string().regex(/^(0|[1-9][0-9]*)$/),
  supported: z.boolean(),
  customChrome: z.boolean(),
  maximized: z.boolean(),
  fullscreen: z.boolean(),
});

export type ViewerWindowState = z.infer<typeof viewerWindowStateSchema>;

export const NO_CHROME: ViewerWindowState = { generation: '0', supported: false, customChrome: false, maximized: false, fullscreen: false };

export function readViewerWindowState(value: unknown): ViewerWindowState | null {
  const parsed = viewerWindowStateSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}
