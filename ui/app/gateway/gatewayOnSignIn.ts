import type { ServiceEndpoints } from '../../core/service/endpoints';
import type { AppStoreHook } from '../../core/store/slice';
import { importUntilLoaded } from '../../core/importUntilLoaded';

/**
 * Starts the realtime connection when a user is first signed in. Its code (the connection,
 * every event's handler and the store actions they use) is fetched then, so the first screen
 * is drawn without it; once started it stays, connecting and disconnecting with the signed-in
 * user. Returns the stop.
 */
export function startGatewayOnSignIn(store: AppStoreHook, endpoints: ServiceEndpoints) {
  let stopped = false;
  let stopConnection: (() => void) | undefined;
  let unsubscribe: (() => void) | undefined;

  const start = () => {
    unsubscribe?.();
    void importUntilLoaded(
      () =>
        Promise.all([
          import('../../core/gateway/gatewayConnection'),
          import('./frameHandlers'),
          import('../store/featureSlices'),
        ]),
      'the realtime connection',
    ).then(([{ startGatewayConnection }, { handleFrame }, { addFeatureSlices }]) => {
      // The events' handlers use the features' store actions, which may not have come yet.
      addFeatureSlices(store);
      if (!stopped) stopConnection = startGatewayConnection({ store, endpoints, handleFrame });
    });
  };

  if (store.getState().currentUser) start();
  else
    unsubscribe = store.subscribe((state) => {
      if (state.currentUser) start();
    });
  return () => {
    stopped = true;
    unsubscribe?.();
    stopConnection?.();
  };
}
