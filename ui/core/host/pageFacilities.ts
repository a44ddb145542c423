import { callHost, isInsideHost } from './bridge';

/**
 * Copies a text to the clipboard: through the desktop host when the page runs inside it,
 * else through the page's own clipboard. A failure is only logged.
 */
export async function copyText(text: string): Promise<void> {
  if (isInsideHost()) {
    await callHost('write_clipboard_text', { text });
    return;
  }
  try {
    await navigator.clipboard.writeText(text);
  } catch (error) {
    console.warn('clipboard write failed:', error instanceof Error ? error.message : error);
  }
}

/**
 * Opens a web address outside the client when the page runs inside the host, and says
 * whether it did; in a plain browser the caller lets the link open a new tab itself.
 */
export function openOutsideHost(url: string): boolean {
  if (!isInsideHost()) return false;
  void callHost('open_external_link', { url });
  return true;
}
