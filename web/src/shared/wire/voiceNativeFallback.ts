// The service's answer when a call's sound moves from the native engine back to the page.
import { z } from 'zod';

export const voiceNativeFallbackReplySchema = z.object({ canSpeak: z.boolean() });

