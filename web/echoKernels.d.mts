import type { Plugin } from 'vite';

export declare function echoKernelsWasm(): Buffer;
export declare function echoKernels(): Plugin;
