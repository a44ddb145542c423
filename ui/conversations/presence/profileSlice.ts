import { isJsonObject } from '../../core/json';
import type { ProfileChanges } from '../../core/service/api/accounts';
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
  /**
   * Saves the signed-in user's own profile, sending only the given fields. True once the
   * service took it; on failure an error toast says why and the old profile stays.
   */
  updateUserProfile(changes: ProfileChanges): Promise<boolean>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ProfileActions {}
}

export const createProfileSlice: SliceCreator<ProfileActions> = (set, get, { api }) => ({
  async updateUserProfile(profileChanges) {
    const me = get().currentUser;
    if (!me) return false;
    try {
      const { user } = await api.updateUserProfile(me.id, profileChanges);
      if (!isJsonObject(user)) throw new Error('Сервер не вернул обновлённый профиль');
      get().setCurrentUser({
        id: user.id || me.id,
        name: user.nickname ?? '',
        avatar: user.avatar ?? '',
        avatarFrame: user.avatarFrame ?? '',
        banner: user.banner ?? '',
      });
      get().setMyCustomStatus(user.customStatus ?? '');
      void get().refreshFriends();
      return true;
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : '';
      get().pushToast({ text: message || 'Не удалось обновить профиль', type: 'error' });
      return false;
    }
  },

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
