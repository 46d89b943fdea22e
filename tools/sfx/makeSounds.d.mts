export declare const SOUND_FILES: string[];
export declare function synthesise(name: string): Uint8Array;
export declare function writeSounds(folder: string): void;
