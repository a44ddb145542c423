import { callHost, isInsideHost } from './bridge';

/**
 * Copies a text to the clipboard: through the desktop host when the page runs inside it,
 * else through the page's own clipboard. Says whether it did; a failure is only logged.
 */
export async function copyText(text: string): Promise<boolean> {
  if (isInsideHost()) {
    // The host answers null once the text is on the clipboard; a failed call gives undefined.
    return (await callHost('write_clipboard_text', { text })) === null;
  }
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (error) {
    console.warn('clipboard write failed:', error instanceof Error ? error.message : error);
    return false;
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
