import type { StoreApi } from 'zustand';
import { createInvitationsSlice } from '../../communities/invitations/invitationsSlice';
import { createMembersSlice } from '../../communities/members/membersSlice';
import { createModerationSlice } from '../../communities/moderation/moderationSlice';
import { createRolesSlice } from '../../communities/roles/rolesSlice';
import { createServerManagementSlice } from '../../communities/servers/serverManagementSlice';
import { createChannelSettingsSlice } from '../../communities/settings/channelSettingsSlice';
import { createHistorySlice } from '../../conversations/chat/historySlice';
import { createMessagesSlice } from '../../conversations/chat/messagesSlice';
import { createDirectMessagesSlice } from '../../conversations/direct/directMessagesSlice';
import { createFriendsSlice } from '../../conversations/friends/friendsSlice';
import { createTypingSlice } from '../../conversations/composer/typingSlice';
import { createPresenceSlice } from '../../conversations/presence/presenceSlice';
import { createProfileSlice } from '../../conversations/presence/profileSlice';
import { createPinsSlice } from '../../conversations/reactions/pinsSlice';
import { createReactionsSlice } from '../../conversations/reactions/reactionsSlice';
import type { AppStore, SliceCreator } from '../../core/store/slice';
import { createLocalAudioSlice } from '../../voice/localAudioSlice';
import { createVoicePresenceSlice } from '../../voice/voicePresenceSlice';
import { extendStore, hasSlices } from './coreStore';

/**
 * The features' actions: chat, members, moderation, roles, direct messages, friends, presence
 * and voice. They come with the code that uses them (the signed-in window and the realtime
 * connection), which adds them before its first use.
 */
export const FEATURE_SLICES: readonly SliceCreator<object>[] = [
  createMessagesSlice,
  createHistorySlice,
  createTypingSlice,
  createPresenceSlice,
  createProfileSlice,
  createReactionsSlice,
  createPinsSlice,
  createRolesSlice,
  createMembersSlice,
  createModerationSlice,
  createVoicePresenceSlice,
  createLocalAudioSlice,
  createServerManagementSlice,
  createDirectMessagesSlice,
  createFriendsSlice,
  createInvitationsSlice,
  createChannelSettingsSlice,
];

/** Whether the store has the features' actions. */
export function hasFeatureSlices(store: StoreApi<AppStore>): boolean {
  return hasSlices(store, FEATURE_SLICES);
}

/** Gives the store the features' actions, once; later calls do nothing. */
export function addFeatureSlices(store: StoreApi<AppStore>): void {
  extendStore(store, FEATURE_SLICES);
}
