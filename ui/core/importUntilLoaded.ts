/** How long a failed fetch of a module's code waits before the next try. */
const IMPORT_RETRY_MS = 2000;

/**
 * Runs a dynamic import until it succeeds, waiting {@link IMPORT_RETRY_MS} after each failure:
 * code fetched later than the first screen must still arrive after the network came back.
 */
export async function importUntilLoaded<T>(load: () => Promise<T>, what: string): Promise<T> {
  for (;;) {
    try {
      return await load();
    } catch (error) {
      console.error(`${what} could not be loaded, trying again:`, error);
      await new Promise((resolve) => setTimeout(resolve, IMPORT_RETRY_MS));
    }
  }
}
