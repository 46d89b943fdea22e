// The Web Audio pieces native screen sound is played through, in one place so tests can stand in.
import workletUrl from './nativeScreenAudioWorklet.ts?worker&url';

export interface SoundPlatform {
  context(): AudioContext;
  loadWorklet(context: AudioContext): Promise<void>;
  node(context: AudioContext): AudioWorkletNode;
}

export const soundPlatform: SoundPlatform = {
  context: () => new AudioContext({ sampleRate: 48000 }),
  loadWorklet: (context) => context.audioWorklet.addModule(workletUrl),
  node: (context) => new AudioWorkletNode(context, 'native-screen-audio', { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] }),
};
