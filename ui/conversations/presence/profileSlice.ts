import { isJsonObject } from '../../core/json';
import type { SliceCreator } from '../../core/store/slice';
import { changes, patched, updatedValues, updatedWhere } from '../../core/store/stateChanges';
import { mapUserProfile, type UserProfile } from './userProfile';

/** A change of a user's public profile as another client announces it. */
export interface ProfileChange {
  name?: string;
  avatar?: string;
  /** Replaces the frame whenever given, even when empty (no frame). */
  avatarFrame?: string;
}

export interface ProfileActions {
  /**
   * Shows a user's new name, avatar and frame wherever the user appears: signed in, among
   * friends and requests, in voice, among the members of a loaded server. Messages and pins
   * keep the author as they were received. A user the client does not know changes nothing.
   */
  applyUserProfileChange(userId: string, change: ProfileChange): void;
  /** A user's profile from the service; null when it cannot be had (the failure is logged). */
  loadUserProfile(userId: string): Promise<UserProfile | null>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ProfileActions {}
}

export const createProfileSlice: SliceCreator<ProfileActions> = (set, _get, { api }) => ({
  async loadUserProfile(userId) {
    try {
      const { user } = await api.getUser(userId);
      if (isJsonObject(user) && typeof user.id === 'string' && user.id !== '') {
        return mapUserProfile(user);
      }
      console.error('getUser: the reply holds no user');
    } catch (error) {
      console.error('getUser failed:', error);
    }
    return null;
  },

  applyUserProfileChange: (userId, change) =>
    set((state) => {
      // An empty name or avatar would blank the user out: only real values replace old ones.
      const person: { name?: string; avatar?: string } = {};
      if (change.name) person.name = change.name;
      if (change.avatar) person.avatar = change.avatar;
      const frame = change.avatarFrame;
      const profile = frame === undefined ? person : { ...person, avatarFrame: frame };
      const voicePresence = frame === undefined ? person : { ...person, frame };
      const isUser = (entry: { id: string }) => entry.id === userId;
      const update = <T extends object>(entry: T) => patched(entry, profile as Partial<T>);

      return changes(state, {
        currentUser:
          state.currentUser?.id === userId
            ? patched(state.currentUser, profile)
            : state.currentUser,
        friendProfiles: updatedWhere(state.friendProfiles, isUser, update),
        friendRequests: updatedWhere(state.friendRequests, isUser, update),
        usersInRoom: updatedWhere(state.usersInRoom, isUser, update),
        serverMembers: updatedValues(state.serverMembers, (members) =>
          updatedWhere(members, isUser, update),
        ),
        globalVoiceStates: updatedValues(state.globalVoiceStates, (entry, id) =>
          id === userId ? patched(entry, voicePresence) : entry,
        ),
      });
    }),
});
