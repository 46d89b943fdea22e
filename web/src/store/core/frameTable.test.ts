// Every store registers its frames with the one shared table, and the table names no type that no
// store reads: the stand-in holds its frames to the same table.
import { expect, it } from 'vitest';
import { FRAME_FAMILY_SCHEMAS, FRAME_SCHEMA_BY_TYPE } from '../../shared/wire/frameSchemas';
import { frameSchemaOf, registeredFrameTypes } from './frames';
import '../index';

it('the stores register exactly the shared table of frame schemas', () => {
  const table: Record<string, string> = { ...FRAME_SCHEMA_BY_TYPE, ...FRAME_FAMILY_SCHEMAS };
  const registered = Object.fromEntries(Object.keys(table).map((type) => [type, frameSchemaOf(type)]));
  expect(registered).toEqual(table);
  expect(registeredFrameTypes().filter((type) => !(type in table))).toEqual([]);
});
