/**
 * An async action whose calls made in one synchronous run of code (until the next
 * microtask) share one run; a later call starts a new one. Several views that each reload
 * the same list when they mount all mount in one commit, and the sign-in that drew them asked
 * for it too: their requests would leave together and could only bring the same answer.
 */
export function sharedWithinTurn<T>(run: () => Promise<T>): () => Promise<T> {
  let current: Promise<T> | null = null;
  return () => {
    if (current) return current;
    const started = run();
    current = started;
    queueMicrotask(() => {
      current = null;
    });
    return started;
  };
}
