// The DeepFilterNet engine and model this build pins. No package ships a DeepFilterNet3 engine or
// model and the project builds none, so the product pins nothing and the loader refuses.

export interface PinnedFile {
  /** Served path, "/df/df_bg.wasm" or "/df/model.dfmodel". */
  path: string;
  length: number;
  /** 64 lower-case hex digits. */
  sha256: string;
  /** The server may answer ranged requests for it. */
  ranged: boolean;
}

export interface DfFiles {
  wasm: PinnedFile;
  model: PinnedFile;
}

export const DF_FILES: DfFiles | null = null;

/** The DeepFilterNet processor file, loaded by the audio worklet and by the microphone worker. */
export const DF_WORKLET_URL = '/df/worklet.js';

/** A file is requested with the first 8 digits of its digest, so a new build never meets an old cached copy. */
export const versionedUrl = (file: PinnedFile) => `${file.path}?v=${file.sha256.slice(0, 8)}`;
