// What the store reads of an engine's failure: its name, its message, and whether the room refused the right.

export const errorName = (error: unknown): string => (error instanceof Error || (typeof error === 'object' && error !== null && 'name' in error) ? String((error as { name: unknown }).name) : '');
export const errorMessage = (error: unknown): string => (error instanceof Error ? error.message : String(error));
export const forbidden = (error: unknown): boolean => (error as { status?: unknown } | null)?.status === 403 || /insufficient permissions/i.test(errorMessage(error));
