import type {
  HostChannel,
  HostCommand,
  HostCommandArgs,
  HostCommands,
  HostEvent,
  HostEvents,
} from './hostCatalogue';

function hostChannel(): HostChannel | undefined {
  return typeof window === 'undefined' ? undefined : window.__ZEPHRO_HOST__;
}

/** True exactly when the page runs inside the desktop host. */
export function isInsideHost(): boolean {
  return hostChannel() !== undefined;
}

/**
 * Calls a host command and yields its result or the host's rejection. Outside the host it
 * rejects without calling anything. Most callers want {@link callHost} instead.
 */
export function invokeHost<C extends HostCommand>(
  command: C,
  ...args: HostCommandArgs<C>
): Promise<HostCommands[C]['result']> {
  const channel = hostChannel();
  if (!channel) {
    return Promise.reject(new Error(`host command ${command}: not running inside the host`));
  }
  try {
    return channel.invoke(command, ...args) as Promise<HostCommands[C]['result']>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/**
 * Calls a host command when the page runs inside the host; a failure is logged and
 * swallowed. Resolves to undefined outside the host and on failure.
 */
export async function callHost<C extends HostCommand>(
  command: C,
  ...args: HostCommandArgs<C>
): Promise<HostCommands[C]['result'] | undefined> {
  if (!isInsideHost()) return undefined;
  try {
    return await invokeHost(command, ...args);
  } catch (error) {
    // Only the command name and the failure: arguments may carry private text.
    console.warn(`[host] ${command} failed:`, error instanceof Error ? error.message : error);
    return undefined;
  }
}

/**
 * Subscribes to a host event; returns the function that ends the subscription. Throws when
 * the host refuses the subscription, so callers decide how to guard it. Outside the host it
 * subscribes to nothing.
 */
export function listenHost<E extends HostEvent>(
  event: E,
  handler: (payload: HostEvents[E]) => void,
): () => void {
  const channel = hostChannel();
  if (!channel) return () => undefined;
  return channel.listen(event, (payload) => handler(payload as HostEvents[E]));
}
