// The name, description and spoiler of an attachment as the user may change them.
export const NAME_MAX = 200;
export const DESCRIPTION_MAX = 1000;
export const NAME_TOO_LONG = 'Имя файла вместе с расширением должно быть не длиннее 200 символов.';
// eslint-disable-next-line no-control-regex -- descriptions lose their control characters
const CONTROLS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F]/g;

/** Base and extension (with its dot); a leading dot does not start an extension. */
export function splitName(name: string): [string, string] {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
}

/** The new base with the source file's extension, or null when it is too long. */
export function fitFileName(base: string, sourceName: string): string | null {
  const extension = splitName(sourceName)[1];
  const trimmed = base.trim();
  if (trimmed.length > NAME_MAX - extension.length) return null;
  return `${trimmed === '' ? 'файл' : trimmed}${extension}`;
}

export const cleanDescription = (text: string) => text.replace(CONTROLS, '').trim().slice(0, DESCRIPTION_MAX);
