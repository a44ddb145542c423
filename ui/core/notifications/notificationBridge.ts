import type { StoreApi } from 'zustand';
import { callHost } from '../host/bridge';
import type { BridgeStartHandlers } from '../host/bridgeStart';
import type { AppStore } from '../store/slice';
import { isDirectRoom } from '../store/roomIds';

/** The wait before the second server-list refresh for a room not listed yet. */
export const SECOND_REFRESH_DELAY_MS = 600;

type NotifiedStore = Pick<StoreApi<AppStore>, 'getState'>;

/** Asks for permission to show plain notifications; only "granted" counts as yes. */
export async function requestNotificationPermission(): Promise<boolean> {
  if (typeof Notification === 'undefined') return false;
  if (Notification.permission === 'granted') return true;
  return (await Notification.requestPermission()) === 'granted';
}

function isRoomListed(store: NotifiedStore, roomId: string): boolean {
  return (
    isDirectRoom(roomId) ||
    store
      .getState()
      .servers.some((server) => server.channels.some((channel) => channel.id === roomId))
  );
}

/**
 * What a click on a chat toast does: shows the window and opens the room the toast was for,
 * marked read. A channel of a server joined elsewhere may not be listed yet: the server list
 * is refreshed first, a second time 600 ms later when needed.
 */
export async function openNotifiedRoom(store: NotifiedStore, roomId: string): Promise<void> {
  void callHost('show_main_window');
  if (!roomId) return;
  if (!isRoomListed(store, roomId)) {
    await store.getState().refreshServers();
    if (!isRoomListed(store, roomId)) {
      await new Promise((resolve) => setTimeout(resolve, SECOND_REFRESH_DELAY_MS));
      await store.getState().refreshServers();
    }
  }
  store.getState().openChannel(roomId);
  store.getState().markRead(roomId);
}

/** The notification handlers the application root hands to bridge start. */
export function notificationBridgeHandlers(store: NotifiedStore): BridgeStartHandlers {
  return {
    onNotificationClicked: (roomId) => void openNotifiedRoom(store, roomId),
    requestNotificationPermission,
  };
}
