// Where the person's mask comes from: the vision tasks' segmenter on the delegate that answers, or
// the drawn figure.
import { checkedDelegate } from './delegateCheck';
import { drawnSegmenter, type PersonSegmenter, type SegmenterKind } from './personSegmenter';
import { visionSegmenter } from './visionSegmenter';

export const loadSegmenter = (kind: SegmenterKind, modelPath: string): Promise<PersonSegmenter> =>
  kind === 'drawn' ? Promise.resolve(drawnSegmenter()) : checkedDelegate((delegate) => visionSegmenter(modelPath, delegate));
