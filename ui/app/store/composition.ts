import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { createInvitationsSlice } from '../../communities/invitations/invitationsSlice';
import { createMembersSlice } from '../../communities/members/membersSlice';
import { createModerationSlice } from '../../communities/moderation/moderationSlice';
import { createRolesSlice, initialRolesState } from '../../communities/roles/rolesSlice';
import { createServerManagementSlice } from '../../communities/servers/serverManagementSlice';
import { createChannelSettingsSlice } from '../../communities/settings/channelSettingsSlice';
import { createHistorySlice } from '../../conversations/chat/historySlice';
import { createMessagesSlice, initialMessagesState } from '../../conversations/chat/messagesSlice';
import { createDirectMessagesSlice } from '../../conversations/direct/directMessagesSlice';
import { createFriendsSlice } from '../../conversations/friends/friendsSlice';
import { createTypingSlice } from '../../conversations/composer/typingSlice';
import { createPresenceSlice } from '../../conversations/presence/presenceSlice';
import { createProfileSlice } from '../../conversations/presence/profileSlice';
import { createPinsSlice } from '../../conversations/reactions/pinsSlice';
import { createReactionsSlice } from '../../conversations/reactions/reactionsSlice';
import { createLocalAudioSlice, initialLocalAudioState } from '../../voice/localAudioSlice';
import { createVoicePresenceSlice } from '../../voice/voicePresenceSlice';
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
import type { AppStore, StoreContext } from '../../core/store/slice';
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
// to `AppStore` beside its creator; it registers here by adding that creator to the list in
// createAppStore and its initial fields to initialState.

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

export interface AppStoreOptions {
  api: ServiceApi;
  /** Where the saved subset lives; without it the store keeps nothing across starts. */
  storage: TextStorage | undefined;
  /** Saves at most once per this many milliseconds (see createPersistStorage); 0 saves every change. */
  saveIntervalMs?: number;
}

/** Creates the store with its saved subset already loaded. */
export function createAppStore({ api, storage, saveIntervalMs = 0 }: AppStoreOptions) {
  const context: StoreContext = { api, initialState: () => store.getInitialState() };
  const persistStorage = createPersistStorage(storage, PERSISTED_FIELDS, { saveIntervalMs });
  if (saveIntervalMs > 0 && typeof window !== 'undefined') {
    // A change still waiting to be saved is written before the page goes away or out of sight.
    window.addEventListener('pagehide', persistStorage.flush);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') persistStorage.flush();
    });
  }
  const store = create<AppStore>()(
    persist<AppStore, [], [], PersistedState>(
      (set, get) => ({
        ...initialState(),
        ...createSessionSlice(set, get, context),
        ...createSelectionSlice(set, get, context),
        ...createServersSlice(set, get, context),
        ...createSocialSlice(set, get, context),
        ...createReadsSlice(set, get, context),
        ...createToastsSlice(set, get, context),
        ...createCloseBehaviorSlice(set, get, context),
        ...createInterfacePreferencesSlice(set, get, context),
        ...createSignOutSlice(set, get, context),
        ...createMessagesSlice(set, get, context),
        ...createHistorySlice(set, get, context),
        ...createTypingSlice(set, get, context),
        ...createPresenceSlice(set, get, context),
        ...createProfileSlice(set, get, context),
        ...createReactionsSlice(set, get, context),
        ...createPinsSlice(set, get, context),
        ...createRolesSlice(set, get, context),
        ...createMembersSlice(set, get, context),
        ...createModerationSlice(set, get, context),
        ...createVoicePresenceSlice(set, get, context),
        ...createLocalAudioSlice(set, get, context),
        ...createServerManagementSlice(set, get, context),
        ...createDirectMessagesSlice(set, get, context),
        ...createFriendsSlice(set, get, context),
        ...createInvitationsSlice(set, get, context),
        ...createChannelSettingsSlice(set, get, context),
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
  return store;
}
