// Where a text field's selection is on the screen: a hidden copy of the field's text box with the
// selected text in a span of its own is laid out at the field's place and measured.
const COPIED = [
  'boxSizing', 'width', 'paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft', 'borderTopWidth', 'borderRightWidth', 'borderBottomWidth', 'borderLeftWidth',
  'borderStyle', 'fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'lineHeight', 'letterSpacing', 'wordSpacing', 'tabSize', 'textIndent', 'textTransform',
  'whiteSpace', 'overflowWrap', 'wordBreak',
] as const;

export interface SelectionPoint {
  /** The middle of the selection, across. */
  x: number;
  /** The top of the selection's first line (never above the field). */
  y: number;
}

export function selectionPoint(field: HTMLTextAreaElement): SelectionPoint {
  const box = field.getBoundingClientRect();
  const copy = document.createElement('div');
  const computed = getComputedStyle(field);
  for (const name of COPIED) copy.style[name] = computed[name];
  Object.assign(copy.style, { position: 'fixed', left: `${box.left}px`, top: `${box.top - field.scrollTop}px`, visibility: 'hidden', overflow: 'hidden', borderColor: 'transparent' });
  if (field.scrollHeight > field.clientHeight) copy.style.width = `${field.clientWidth + field.clientLeft * 2}px`;
  const start = Math.min(field.selectionStart, field.selectionEnd);
  const end = Math.max(field.selectionStart, field.selectionEnd);
  const selected = document.createElement('span');
  selected.textContent = field.value.slice(start, end);
  copy.append(field.value.slice(0, start), selected, field.value.slice(end) || '\u200b');
  document.body.append(copy);
  const rects = [...selected.getClientRects()].filter((rect) => rect.width > 0 || rect.height > 0);
  copy.remove();
  if (rects.length === 0) return { x: box.left + box.width / 2, y: box.top };
  const left = Math.min(...rects.map((rect) => rect.left));
  const right = Math.max(...rects.map((rect) => rect.right));
  return { x: Math.max(box.left, Math.min(box.right, (left + right) / 2)), y: Math.max(box.top, rects[0].top) };
}
