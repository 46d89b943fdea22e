// The messages between the page and the mask worker, and the one answer the worker gives each.
import type { MaskOptions } from '../backgroundProcessor';
import type { FrameStats } from './maskPipeline';
import type { SegmenterKind } from './personSegmenter';

export type MaskRequest =
  | { type: 'init'; id: number; width: number; height: number; options: MaskOptions; modelPath: string; segmenter: SegmenterKind }
  | { type: 'update'; id: number; options: MaskOptions }
  | { type: 'cancel-update'; id: number }
  | { type: 'reset-history'; id: number }
  | { type: 'frame'; id: number; frame: VideoFrame };

export type MaskReply = { id: number; unsupported?: true; error?: string; frame?: VideoFrame; stats?: FrameStats };

export const ADMISSION_EXCEEDED = 'Worker frame admission exceeded';
