// The microphone processors' common face as the connection drives them. The browser's own
// processing sits behind it as a pass-through: it adds nothing to the capture and closes the gate
// by silencing the track it was given. A processor of our own closes its transmit gate itself and
// measures its own levels.

/** A chain's level readers, each the RMS of its samples: what it sends, what it hears, what its gate judges. */
export interface MicMeters {
  output(): number;
  input(): number;
  gateInput(): number;
}

export interface MicProcessor {
  readonly kind: 'browser' | 'own';
  /** Opens or closes the transmit gate; a closed gate sends silence. */
  setGate(open: boolean): void;
  /** The gate's own judgement of speech, null where the processor has no gate of its own. */
  gateLive(): boolean | null;
  /** The noise floor in dB, null where the processor does not measure it. */
  noiseFloorDb(): number | null;
  /** The chain's own level readers; null where the processor measures none. One set per processor. */
  readonly levels: MicMeters | null;
  alive(): boolean;
  destroy(): void;
}

export function passThroughProcessor(track: MediaStreamTrack): MicProcessor {
  let destroyed = false;
  return {
    kind: 'browser',
    setGate(open) {
      if (!destroyed) track.enabled = open;
    },
    gateLive: () => null,
    noiseFloorDb: () => null,
    levels: null,
    alive: () => !destroyed && track.readyState === 'live',
    destroy() {
      destroyed = true;
    },
  };
}

interface OwnProcessor {
  setGateOpen(open: boolean): void;
  gateLive(): boolean;
  noiseFloorDb(): number | null;
  getVolume(): number;
  getOutputVolume(): number;
  getGateInputVolume(): number;
  isAlive(): boolean;
}

/** The installed processor as the connection sees it; the chain owns its teardown. */
export function ownProcessorFace(processor: OwnProcessor): MicProcessor {
  return {
    kind: 'own',
    setGate: (open) => processor.setGateOpen(open),
    gateLive: () => processor.gateLive(),
    noiseFloorDb: () => processor.noiseFloorDb(),
    levels: { output: () => processor.getOutputVolume(), input: () => processor.getVolume(), gateInput: () => processor.getGateInputVolume() },
    alive: () => processor.isAlive(),
    destroy: () => undefined,
  };
}
