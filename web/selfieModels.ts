// The selfie person models of @mediapipe/selfie_segmentation, made loadable by the vision tasks'
// image segmenter. The published files carry no TFLite metadata, and the segmenter refuses a float
// input without normalisation metadata, so each copy gets a new root Model table in front of the
// untouched original bytes: flatbuffer offsets only point forward and the old Model table has no
// metadata slot to fill. The new root reuses the old tables and adds one Buffer holding the
// ModelMetadata the segmenter reads.
//
// Tables are written by their schema slot numbers (TFLite schema.fbs, metadata_schema.fbs and the
// image segmenter's metadata schema, all public Apache-2.0 text):
//   Model: 0 version, 1 operator_codes, 2 subgraphs, 3 description, 4 buffers, 5 metadata_buffer,
//          6 metadata, 7 signature_defs; Metadata: 0 name, 1 buffer; Buffer: 0 data
//   ModelMetadata: 0 name, 3 subgraph_metadata, 5 license
//   SubGraphMetadata: 2 input_tensor_metadata, 3 output_tensor_metadata, 9 custom_metadata
//   TensorMetadata: 0 name, 3 content, 4 process_units; Content: 0/1 content_properties (union)
//   ImageProperties (union member 2): 0 color_space (RGB 1, GRAYSCALE 2)
//   ProcessUnit: 0/1 options (union; NormalizationOptions is member 1): 0 mean, 1 std
//   CustomMetadata: 0 name, 1 data; ImageSegmenterOptions: 0 activation (NONE 0)

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { Builder, ByteBuffer, type Offset } from 'flatbuffers';

const packageDir = resolve(import.meta.dirname, 'node_modules/@mediapipe/selfie_segmentation');

/** Served name under "/mediapipe" → the package's file. */
export const SELFIE_MODELS: Record<string, string> = {
  'selfie_segmenter.tflite': 'selfie_segmentation.tflite',
  'selfie_segmenter_landscape.tflite': 'selfie_segmentation_landscape.tflite',
};

export const SELFIE_NOTICE = `The two files selfie_segmenter.tflite and selfie_segmenter_landscape.tflite are the models
selfie_segmentation.tflite and selfie_segmentation_landscape.tflite of the npm package
@mediapipe/selfie_segmentation 0.1.1675465747 (Copyright The MediaPipe Authors, Apache License 2.0,
text in LICENSE beside this file).

Changed by the Quorin build: each file has a new root Model table and TFLite model metadata placed
in front of the original bytes, which follow unchanged. The metadata says that the input is an RGB
image normalised with mean 0 and standard deviation 255, that the output is a one-channel person
confidence image, and that the output needs no activation.
`;

const MODEL_SLOTS = 8;
const MODEL_METADATA_SLOT = 6;
const MODEL_BUFFERS_SLOT = 4;
const RGB = 1;
const GRAYSCALE = 2;
const IMAGE_PROPERTIES = 2;
const NORMALIZATION_OPTIONS = 1;

/** Where a table's field points (absolute), or null when the field is absent. */
function fieldTarget(bb: ByteBuffer, table: number, slot: number): number | null {
  const at = bb.__offset(table, 4 + 2 * slot);
  return at ? table + at + bb.readUint32(table + at) : null;
}

/** A table of offset fields, each [slot, offset]. */
function table(b: Builder, slots: number, fields: [number, Offset][]): Offset {
  b.startObject(slots);
  for (const [slot, value] of fields) b.addFieldOffset(slot, value, 0);
  return b.endObject();
}

/** A table holding one union: its member's number in slot 0, its value in slot 1. */
function unionTable(b: Builder, member: number, value: Offset): Offset {
  b.startObject(2);
  b.addFieldInt8(0, member, 0);
  b.addFieldOffset(1, value, 0);
  return b.endObject();
}

function imageTensor(b: Builder, name: string, colorSpace: number, processUnits: Offset | null): Offset {
  const nameOffset = b.createString(name);
  b.startObject(2);
  b.addFieldInt8(0, colorSpace, 0);
  const content = unionTable(b, IMAGE_PROPERTIES, b.endObject());
  return table(b, 7, [[0, nameOffset], [3, content], ...(processUnits === null ? [] : ([[4, processUnits]] as [number, Offset][]))]);
}

function floats(b: Builder, values: number[]): Offset {
  b.startVector(4, values.length, 4);
  for (const value of [...values].reverse()) b.addFloat32(value);
  return b.endVector();
}

function offsets(b: Builder, items: Offset[]): Offset {
  b.startVector(4, items.length, 4);
  for (const item of [...items].reverse()) b.addOffset(item);
  return b.endVector();
}

function bytes(b: Builder, data: Uint8Array, alignment: number): Offset {
  b.startVector(1, data.length, alignment);
  for (let i = data.length - 1; i >= 0; i -= 1) b.addInt8(data[i]!);
  return b.endVector();
}

function segmenterOptions(): Uint8Array {
  const b = new Builder(64);
  b.forceDefaults(true);
  b.startObject(2);
  b.addFieldInt8(0, 0, 0);
  b.finish(b.endObject(), 'V001');
  return b.asUint8Array();
}

/** The metadata: RGB input in 0…1 (mean 0, std 255), a grayscale person output, no activation. */
export function modelMetadata(): Uint8Array {
  const b = new Builder(1024);
  const normalization = table(b, 2, [[0, floats(b, [0])], [1, floats(b, [255])]]);
  const unit = unionTable(b, NORMALIZATION_OPTIONS, normalization);
  const input = imageTensor(b, 'image', RGB, offsets(b, [unit]));
  const output = imageTensor(b, 'person', GRAYSCALE, null);
  const custom = table(b, 2, [[0, b.createString('SEGMENTER_METADATA')], [1, bytes(b, segmenterOptions(), 16)]]);
  const subgraph = table(b, 10, [[2, offsets(b, [input])], [3, offsets(b, [output])], [9, offsets(b, [custom])]]);
  const subgraphs = offsets(b, [subgraph]);
  b.finish(table(b, 8, [[0, b.createString('selfie segmentation')], [3, subgraphs], [5, b.createString('Apache License 2.0')]]), 'M001');
  return b.asUint8Array();
}

/** The model re-rooted with metadata: a new prefix, then the original bytes at a 16-byte boundary. */
export function withMetadata(original: Uint8Array): Uint8Array {
  const bb = new ByteBuffer(original);
  if (bb.__has_identifier('TFL3') === false) throw new Error('not a TFLite model');
  const root = bb.readUint32(0);
  if (fieldTarget(bb, root, MODEL_METADATA_SLOT) !== null) throw new Error('the model already has metadata');
  const oldBuffers = fieldTarget(bb, root, MODEL_BUFFERS_SLOT);
  if (oldBuffers === null) throw new Error('the model has no buffers');
  const bufferCount = bb.readUint32(oldBuffers);

  const b = new Builder(4096);
  // An offset into the original bytes, which will start right after the builder's end.
  const old = (at: number): Offset => -at;
  const metadataBuffer = table(b, 1, [[0, bytes(b, modelMetadata(), 16)]]);
  const oldBufferTables: Offset[] = [];
  for (let i = 0; i < bufferCount; i += 1) {
    const at = oldBuffers + 4 + 4 * i;
    oldBufferTables.push(old(at + bb.readUint32(at)));
  }
  const buffers = offsets(b, [...oldBufferTables, metadataBuffer]);
  const entryName = b.createString('TFLITE_METADATA');
  b.startObject(2);
  b.addFieldOffset(0, entryName, 0);
  b.addFieldInt32(1, bufferCount, 0);
  const entry = b.endObject();
  const metadata = offsets(b, [entry]);
  const versionAt = bb.__offset(root, 4);
  b.startObject(MODEL_SLOTS);
  if (versionAt) b.addFieldInt32(0, bb.readUint32(root + versionAt), 0);
  for (const slot of [1, 2, 3, 5, 7]) {
    const target = fieldTarget(bb, root, slot);
    if (target !== null) b.addFieldOffset(slot, old(target), 0);
  }
  b.addFieldOffset(MODEL_BUFFERS_SLOT, buffers, 0);
  b.addFieldOffset(MODEL_METADATA_SLOT, metadata, 0);
  b.finish(b.endObject(), 'TFL3');
  const prefix = b.asUint8Array();
  if (prefix.length % 16 !== 0) throw new Error('model prefix misaligned');
  const out = new Uint8Array(prefix.length + original.length);
  out.set(prefix);
  out.set(original, prefix.length);
  return out;
}

/** Every served file of the folder: the two patched models, the licence and the change notice. */
export function selfieModelFiles(): Record<string, Uint8Array | string> {
  const files: Record<string, Uint8Array | string> = {
    'LICENSE.selfie_segmenter': readFileSync('/usr/share/common-licenses/Apache-2.0', 'utf8'),
    'NOTICE.selfie_segmenter': SELFIE_NOTICE,
  };
  for (const [served, source] of Object.entries(SELFIE_MODELS)) files[served] = withMetadata(readFileSync(resolve(packageDir, source)));
  return files;
}
