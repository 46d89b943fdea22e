import type { Plugin } from 'vite';

export declare function echoKernelsWasm(): Buffer<ArrayBuffer>;
export declare function echoKernels(): Plugin;
