import type { SliceCreator } from '../../core/store/slice';
import { mapMessage } from '../../core/service/api/wireMapping';
import { directRoomId } from './directRooms';

/** The other user of a room as its header shows them. */
export interface PeerProfile {
  name: string;
  avatar: string;
  avatarFrame: string;
}

export const UNKNOWN_PEER_NAME = 'Unknown';

export interface DirectMessagesActions {
  /** Opens the room the signed-in user shares with that user; nothing without a signed-in user. */
  openDirectMessage(userId: string): void;
  /** The other user of a room for its header; null when the lookup fails (it is logged). */
  fetchPeerProfile(userId: string): Promise<PeerProfile | null>;
  /**
   * Sends a message to a direct-message room over REST and adds the service's copy, so the
   * gateway's announcement of the same id changes nothing. A failure is only logged.
   */
  sendDirectMessage(roomId: string, text: string, replyTo?: string): Promise<void>;
  /** The edit shows once the gateway announces it; a failure is only logged. */
  editDirectMessage(roomId: string, messageId: string, text: string): Promise<void>;
  /** The deletion shows once the gateway announces it; a failure is only logged. */
  deleteDirectMessage(roomId: string, messageId: string): Promise<void>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends DirectMessagesActions {}
}

export const createDirectMessagesSlice: SliceCreator<DirectMessagesActions> = (
  _set,
  get,
  { api },
) => ({
  openDirectMessage(userId) {
    const me = get().currentUser?.id;
    if (me) get().openDM(directRoomId(me, userId));
  },

  async fetchPeerProfile(userId) {
    try {
      const { user } = await api.getUser(userId);
      return {
        name: user?.nickname || UNKNOWN_PEER_NAME,
        avatar: user?.avatar ?? '',
        avatarFrame: user?.avatarFrame ?? '',
      };
    } catch (error) {
      console.error('peer lookup failed:', error);
      return null;
    }
  },

  async sendDirectMessage(roomId, text, replyTo) {
    try {
      const { message } = await api.sendDMMessage(roomId, text, replyTo || undefined);
      const room =
        typeof message?.room_id === 'string' && message.room_id ? message.room_id : roomId;
      const record = mapMessage(message, room, get().currentUser?.id, Date.now());
      if (record) get().addMessage({ ...record, isSelf: true });
    } catch (error) {
      console.error('Error sending DM:', error);
    }
  },

  async editDirectMessage(roomId, messageId, text) {
    try {
      await api.editDMMessage(roomId, messageId, text);
    } catch (error) {
      console.error('Error editing DM:', error);
    }
  },

  async deleteDirectMessage(roomId, messageId) {
    try {
      await api.deleteDMMessage(roomId, messageId);
    } catch (error) {
      console.error('Error deleting DM:', error);
    }
  },
});
