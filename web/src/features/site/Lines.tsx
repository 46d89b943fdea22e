// A heading's lines, one a row, each typeset.
import { Fragment } from 'react';
import { publicTypeset } from './publicText';

export function Lines({ lines }: { lines: readonly string[] }) {
  return (
    <>
      {lines.map((line, index) => (
        <Fragment key={index}>
          {index > 0 ? <br /> : null}
          <span>{publicTypeset(line)}</span>
        </Fragment>
      ))}
    </>
  );
}
