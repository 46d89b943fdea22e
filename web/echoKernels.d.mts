export declare function echoKernelsWasm(): Buffer<ArrayBuffer>;
