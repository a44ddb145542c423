import { useEffect, useLayoutEffect, useState } from 'react';
import { flushSync } from 'react-dom';
import { useStore, type StoreApi } from 'zustand';
import { startBridge } from '../../core/host/bridgeStart';
import { scheduleShortcutRepair } from '../../core/host/shortcutRepair';
import { notificationBridgeHandlers } from '../../core/notifications/notificationBridge';
import { startEndpointSupervision } from '../../core/service/supervision';
import type { AppStore } from '../../core/store/slice';
import { pushCloseBehaviorToHost } from '../../preferences/closeBehavior';
import { startGatewayOnSignIn } from '../gateway/gatewayOnSignIn';
import { loadMainLayout } from './mainLayout/mainLayoutCode';
import type { RootServices } from './rootServices';
import { runStartupSignInCheck } from './startupSignInCheck';
import { takeStartupInvite } from '../../core/startupInvite/startupInvite';

/**
 * The root's background duties, set up in this order when it mounts. Returns whether the
 * start-up sign-in check is still running.
 */
export function useStartupDuties(services: RootServices): boolean {
  const { store, endpoints } = services;
  useDocumentTheme(store);
  // Mounted from the first sign-in on; it connects while a user is signed in.
  useEffect(() => startGatewayOnSignIn(store, endpoints), [store, endpoints]);
  useEffect(() => {
    void startBridge(notificationBridgeHandlers(store));
    void pushCloseBehaviorToHost(store);
  }, [store]);
  useEffect(() => startEndpointSupervision(endpoints, store.getState()), [endpoints, store]);
  useEffect(() => refreshServersOnSignIn(store), [store]);
  useEffect(() => void takeStartupInvite(), []);
  const restoring = useStartupSignInCheck(services);
  useEffect(() => scheduleShortcutRepair(), []);
  return restoring;
}

/** The colour theme, and the language for assistive technology, on the document root. */
function useDocumentTheme(store: StoreApi<AppStore>) {
  const theme = useStore(store, (state) => state.theme);
  const language = useStore(store, (state) => state.language);
  useLayoutEffect(() => {
    document.documentElement.dataset.theme = theme;
  }, [theme]);
  useLayoutEffect(() => {
    document.documentElement.lang = language;
  }, [language]);
}

/** Reloads the server list every time a user becomes signed in. */
function refreshServersOnSignIn(store: StoreApi<AppStore>): () => void {
  return store.subscribe((state, previous) => {
    if (state.currentUser && !previous.currentUser) void state.refreshServers();
  });
}

function useStartupSignInCheck({ store, api, token, storedTokenReply }: RootServices): boolean {
  // A profile known to hold no token goes straight to the sign-in screen; the check still
  // runs, but has nothing to wait for.
  const [restoring, setRestoring] = useState(() => token.hint() !== 'no');
  useEffect(() => {
    let cancelled = false;
    runStartupSignInCheck({
      api,
      token,
      storedTokenReply,
      store,
      wait: delay,
      isCancelled: () => cancelled,
      // The main layout is the likely next screen: its code comes while the service answers.
      onStoredSignIn: () => void loadMainLayout(store),
      // The user the check enters is a store update React draws at once; ending the loading
      // screen in that same draw saves drawing it once more with the user set.
      onOutcome: () => flushSync(() => setRestoring(false)),
    })
      .catch((error: unknown) => console.error('sign-in check failed:', error))
      .finally(() => {
        if (!cancelled) setRestoring(false);
      });
    return () => {
      cancelled = true;
    };
  }, [store, api, token, storedTokenReply]);
  return restoring;
}

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
