import { isInsideHost, listenHost } from './bridge';

/** What the page does with host events and notifications, supplied by the features that own it. */
export interface BridgeStartHandlers {
  /** Runs for every toast click with the room id the toast was raised for (possibly empty). */
  onNotificationClicked?: (roomId: string) => void;
  /** Asks for permission to show notifications; its answer becomes the permission flag. */
  requestNotificationPermission?: () => Promise<boolean>;
}

const bridgeState = {
  started: false,
  windowHidden: false,
  notificationPermission: false,
};

/** True between the host's "window hidden" event and the next "window shown" one. */
export function isWindowHiddenByHost(): boolean {
  return bridgeState.windowHidden;
}

/** Whether the permission step at bridge start was answered positively. */
export function hasNotificationPermission(): boolean {
  return bridgeState.notificationPermission;
}

/**
 * Subscribes to the host's window and notification events and runs the notification
 * permission step. Runs once per page load, and only inside the host; the subscriptions
 * live until the page is reloaded. Resolves when the permission step has finished.
 */
export async function startBridge(handlers: BridgeStartHandlers = {}): Promise<void> {
  if (bridgeState.started || !isInsideHost()) return;
  bridgeState.started = true;

  // One guarded block: a refused subscription skips the ones after it, silently.
  try {
    listenHost('zephro-window-hidden', () => {
      bridgeState.windowHidden = true;
    });
    listenHost('zephro-window-shown', () => {
      bridgeState.windowHidden = false;
    });
    listenHost('zephro-notification-clicked', (roomId) => {
      handlers.onNotificationClicked?.(typeof roomId === 'string' ? roomId : '');
    });
  } catch {
    // The host features that depend on these events are simply absent.
  }

  try {
    bridgeState.notificationPermission =
      (await handlers.requestNotificationPermission?.()) === true;
  } catch {
    bridgeState.notificationPermission = false;
  }
}
