import type { ToastRequest } from '../store/slices/toasts';
import type { ServiceEndpoints } from './endpoints';

export const SUPERVISION_PERIOD_MS = 20000;
export const NODE_SWITCH_NOTICE = 'Нода недоступна — переключились на резервную';

/** The store actions supervision uses. */
export interface SupervisedStore {
  pushToast(toast: ToastRequest): void;
  refreshFriends(): Promise<void>;
  refreshServers(): Promise<void>;
}

/**
 * Keeps the client on a healthy node for as long as the application root is mounted: fetches
 * the node list once, checks the current node periodically (one check at a time) and reloads
 * the server and friend lists after every change of node. Returns the function that stops it.
 */
export function startEndpointSupervision(
  endpoints: ServiceEndpoints,
  store: SupervisedStore,
): () => void {
  const refreshLists = () => {
    void store.refreshFriends();
    void store.refreshServers();
  };
  let stopped = false;
  let checking = false;

  void endpoints.refreshNodeList();
  const timer = setInterval(async () => {
    if (checking) return;
    checking = true;
    try {
      if ((await endpoints.checkCurrentNode()) && !stopped) {
        store.pushToast({ text: NODE_SWITCH_NOTICE, type: 'info' });
        refreshLists();
      }
    } finally {
      checking = false;
    }
  }, SUPERVISION_PERIOD_MS);
  const removeListener = endpoints.onEndpointChange(refreshLists);

  return () => {
    stopped = true;
    clearInterval(timer);
    removeListener();
  };
}
