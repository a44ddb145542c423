import { create, type StoreApi } from 'zustand';
import { persist } from 'zustand/middleware';
import { initialRolesState } from '../../communities/roles/rolesState';
import { initialMessagesState } from '../../conversations/chat/messagesState';
import { initialLocalAudioState } from '../../voice/localAudioState';
import type { ServiceApi } from '../../core/service/serviceApi';
import {
  createPersistStorage,
  type TextStorage,
} from '../../core/store/persistence/persistStorage';
import {
  PERSISTED_FIELDS,
  PERSISTED_STORE_KEY,
  PERSISTED_STORE_VERSION,
  createPartialize,
  mergePersisted,
  migratePersisted,
  type PersistedState,
} from './persistedState';
import type { AppStore, SliceCreator, StoreContext } from '../../core/store/slice';
import {
  createCloseBehaviorSlice,
  initialCloseBehaviorState,
} from '../../preferences/closeBehavior';
import { createInterfacePreferencesSlice } from '../../preferences/interfacePreferences';
import { createSignOutSlice } from '../../preferences/signOut';
import { createReadsSlice } from '../../core/store/slices/reads';
import { createSelectionSlice } from '../../core/store/slices/selection';
import { createServersSlice } from '../../core/store/slices/servers';
import { createSessionSlice } from '../../core/store/slices/session';
import { createSocialSlice } from '../../core/store/slices/social';
import { createToastsSlice } from '../../core/store/slices/toasts';
import { initialAppState } from '../../core/store/state';

// The store is the union of its slices. A slice adds its actions, and the fields only it uses,
// to `AppStore` beside its creator, and its initial fields to initialState here. The actions
// the first screens use (sign-in, the session, preferences) are made with the store; the
// features' actions come with the signed-in window's code (see featureSlices.ts), so the
// sign-in screen is drawn without loading them. Every field is there from the start: what is
// saved, and what signing out resets, never depends on which code has arrived.

/** Every field's value in a new store: the shared fields, then each slice's own. */
function initialState() {
  return {
    ...initialAppState(),
    ...initialMessagesState(),
    ...initialRolesState(),
    ...initialLocalAudioState(),
    ...initialCloseBehaviorState(),
  };
}

/** The actions made with the store: what a window needs before anyone has signed in. */
const CORE_SLICES: readonly SliceCreator<object>[] = [
  createSessionSlice,
  createSelectionSlice,
  createServersSlice,
  createSocialSlice,
  createReadsSlice,
  createToastsSlice,
  createCloseBehaviorSlice,
  createInterfacePreferencesSlice,
  createSignOutSlice,
];

export interface AppStoreOptions {
  api: ServiceApi;
  /** Where the saved subset lives; without it the store keeps nothing across starts. */
  storage: TextStorage | undefined;
  /** Saves at most once per this many milliseconds (see createPersistStorage); 0 saves every change. */
  saveIntervalMs?: number;
}

/** How a store was made: what its slices are made with, and which slices it has. */
interface StoreMaking {
  context: StoreContext;
  slices: Set<SliceCreator<object>>;
  /** Makes actions added later part of the state signing out returns the store to. */
  keep(actions: Partial<AppStore>): void;
}

const makings = new WeakMap<StoreApi<AppStore>, StoreMaking>();

/**
 * Creates the store with its saved subset already loaded: every field, the core actions and
 * those of `slices`. The store's type names every action; the others join with extendStore.
 */
export function createCoreStore(
  { api, storage, saveIntervalMs = 0 }: AppStoreOptions,
  slices: readonly SliceCreator<object>[] = [],
) {
  // The state as created, with every action added since; first read once the store exists.
  let initial: AppStore;
  const context: StoreContext = { api, initialState: () => initial };
  const persistStorage = createPersistStorage(storage, PERSISTED_FIELDS, { saveIntervalMs });
  if (saveIntervalMs > 0 && typeof window !== 'undefined') {
    // A change still waiting to be saved is written before the page goes away or out of sight.
    window.addEventListener('pagehide', persistStorage.flush);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') persistStorage.flush();
    });
  }
  const made = [...CORE_SLICES, ...slices];
  const store = create<AppStore>()(
    persist<AppStore, [], [], PersistedState>(
      (set, get) =>
        Object.assign(initialState() as AppStore, ...made.map((slice) => slice(set, get, context))),
      {
        name: PERSISTED_STORE_KEY,
        version: PERSISTED_STORE_VERSION,
        storage: persistStorage,
        partialize: createPartialize(),
        migrate: migratePersisted,
        merge: mergePersisted,
      },
    ),
  );
  initial = store.getInitialState();
  makings.set(store, {
    context,
    slices: new Set(made),
    keep: (actions) => {
      initial = { ...initial, ...actions };
    },
  });
  return store;
}

/** Whether the store has the actions of every one of `slices`. */
export function hasSlices(store: StoreApi<AppStore>, slices: readonly SliceCreator<object>[]) {
  const making = makings.get(store);
  return making !== undefined && slices.every((slice) => making.slices.has(slice));
}

/**
 * Adds the actions of those of `slices` the store lacks to a store made by createCoreStore.
 * Signing out keeps them: they join the state the store returns to.
 */
export function extendStore(store: StoreApi<AppStore>, slices: readonly SliceCreator<object>[]) {
  const making = makings.get(store);
  if (!making) throw new Error('extendStore: the store was not made by createCoreStore');
  const missing = slices.filter((slice) => !making.slices.has(slice));
  if (missing.length === 0) return;
  const actions: Partial<AppStore> = Object.assign(
    {},
    ...missing.map((slice) => slice(store.setState, store.getState, making.context)),
  );
  for (const slice of missing) making.slices.add(slice);
  making.keep(actions);
  store.setState(actions);
}
