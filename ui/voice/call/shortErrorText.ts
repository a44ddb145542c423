const MAX_ERROR_TEXT = 140;

/** An error as one short line for a toast: white space folded, at most 140 characters and "…". */
export function shortErrorText(error: unknown): string {
  const raw = error instanceof Error ? error.message : String(error ?? '');
  const text = (raw || 'неизвестная ошибка').replace(/\s+/g, ' ').trim() || 'неизвестная ошибка';
  return text.length > MAX_ERROR_TEXT ? `${text.slice(0, MAX_ERROR_TEXT)}…` : text;
}
