import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { createMembersSlice, type MembersActions } from '../../communities/members/membersSlice';
import { createRolesSlice, type RolesActions } from '../../communities/roles/rolesSlice';
import {
  createServerManagementSlice,
  type ServerManagementActions,
} from '../../communities/servers/serverManagementSlice';
import { createHistorySlice, type HistoryActions } from '../../conversations/chat/historySlice';
import { createMessagesSlice, type MessagesActions } from '../../conversations/chat/messagesSlice';
import { createTypingSlice, type TypingActions } from '../../conversations/composer/typingSlice';
import {
  createPresenceSlice,
  type PresenceActions,
} from '../../conversations/presence/presenceSlice';
import { createProfileSlice, type ProfileActions } from '../../conversations/presence/profileSlice';
import { createPinsSlice, type PinsActions } from '../../conversations/reactions/pinsSlice';
import {
  createReactionsSlice,
  type ReactionsActions,
} from '../../conversations/reactions/reactionsSlice';
import {
  createVoicePresenceSlice,
  type VoicePresenceActions,
} from '../../voice/voicePresenceSlice';
import type { ServiceApi } from '../service/serviceApi';
import { createPersistStorage, type TextStorage } from './persistence/persistStorage';
import {
  PERSISTED_STORE_KEY,
  PERSISTED_STORE_VERSION,
  createPartialize,
  mergePersisted,
  migratePersisted,
  type PersistedState,
} from './persistence/persistedState';
import type { StoreContext } from './slice';
import { createCloseBehaviorSlice, type CloseBehaviorActions } from './slices/closeBehavior';
import {
  createInterfacePreferencesSlice,
  type InterfacePreferencesActions,
} from './slices/interfacePreferences';
import { createReadsSlice, type ReadActions } from './slices/reads';
import { createSelectionSlice, type SelectionActions } from './slices/selection';
import { createServersSlice, type ServersActions } from './slices/servers';
import { createSessionSlice, type SessionActions } from './slices/session';
import { createSocialSlice, type SocialActions } from './slices/social';
import { createToastsSlice, type ToastActions } from './slices/toasts';
import { initialAppState, type AppState } from './state';

// The store is the union of its slices. A feature registers its slice by adding its actions
// type here and its creator to the list in createAppStore.
export type AppActions = SessionActions &
  SelectionActions &
  ServersActions &
  SocialActions &
  ReadActions &
  ToastActions &
  CloseBehaviorActions &
  InterfacePreferencesActions &
  MessagesActions &
  HistoryActions &
  TypingActions &
  PresenceActions &
  ProfileActions &
  ReactionsActions &
  PinsActions &
  RolesActions &
  MembersActions &
  VoicePresenceActions &
  ServerManagementActions;

export type AppStore = AppState & AppActions;

export interface AppStoreOptions {
  api: ServiceApi;
  /** Where the saved subset lives; without it the store keeps nothing across starts. */
  storage: TextStorage | undefined;
  /** Saves at most once per this many milliseconds (see createPersistStorage); 0 saves every change. */
  saveIntervalMs?: number;
}

/** Creates the store with its saved subset already loaded. */
export function createAppStore({ api, storage, saveIntervalMs = 0 }: AppStoreOptions) {
  const context: StoreContext = { api };
  const persistStorage = createPersistStorage(storage, { saveIntervalMs });
  if (saveIntervalMs > 0 && typeof window !== 'undefined') {
    // A change still waiting to be saved is written before the page goes away or out of sight.
    window.addEventListener('pagehide', persistStorage.flush);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') persistStorage.flush();
    });
  }
  return create<AppStore>()(
    persist<AppStore, [], [], PersistedState>(
      (set, get) => ({
        ...initialAppState(),
        ...createSessionSlice(set, get, context),
        ...createSelectionSlice(set, get, context),
        ...createServersSlice(set, get, context),
        ...createSocialSlice(set, get, context),
        ...createReadsSlice(set, get, context),
        ...createToastsSlice(set, get, context),
        ...createCloseBehaviorSlice(set, get, context),
        ...createInterfacePreferencesSlice(set, get, context),
        ...createMessagesSlice(set, get, context),
        ...createHistorySlice(set, get, context),
        ...createTypingSlice(set, get, context),
        ...createPresenceSlice(set, get, context),
        ...createProfileSlice(set, get, context),
        ...createReactionsSlice(set, get, context),
        ...createPinsSlice(set, get, context),
        ...createRolesSlice(set, get, context),
        ...createMembersSlice(set, get, context),
        ...createVoicePresenceSlice(set, get, context),
        ...createServerManagementSlice(set, get, context),
      }),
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
}

export type AppStoreHook = ReturnType<typeof createAppStore>;
