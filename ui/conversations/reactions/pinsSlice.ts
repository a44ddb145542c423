import { mapWireList } from '../../core/service/api/wireFields';
import { mapPinnedMessage } from '../../core/service/api/wireMapping';
import { serviceErrorText } from '../../core/service/requestError';
import type { PinnedRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { changes, ownEntry, withEntry } from '../../core/store/stateChanges';
import { mayPin } from './pinRules';

/** What a pin records of its message: a loaded message and a pinned record both carry it. */
export type PinSource = Pick<
  PinnedRecord,
  'id' | 'userId' | 'name' | 'avatar' | 'avatarFrame' | 'text' | 'timestamp'
>;

export interface PinsActions {
  /** Replaces a channel's pins. */
  setPinnedMessages(channelId: string, pins: PinnedRecord[]): void;
  /** Puts a pin first in its channel's list, unless that message is pinned already. */
  pinMessage(channelId: string, pin: PinnedRecord): void;
  /** Removes a pin; the channel keeps its (possibly empty) list. */
  unpinMessage(channelId: string, messageId: string): void;
  /** Fetches a channel's pins from the service; a failure is only logged. */
  loadPinnedMessages(channelId: string): Promise<void>;
  /**
   * Unpins the message when the room lists it as pinned, else pins it; the store follows the
   * service's answer (a refusal is told in a toast and changes nothing). Only for those who
   * may pin in the room. Resolves true when the service took the change.
   */
  togglePinned(roomId: string, message: PinSource): Promise<boolean>;
  /** Unpins every pin of the room one after another, ignoring failures, then empties its list. */
  unpinAll(roomId: string): Promise<void>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends PinsActions {}
}

/** Pins kept per channel; the oldest goes first. */
export const MAX_PINS_PER_CHANNEL = 50;

const PIN_FAILURE_TEXT = 'Не удалось изменить закрепление';

export const createPinsSlice: SliceCreator<PinsActions> = (set, get, { api }) => ({
  setPinnedMessages: (channelId, pins) =>
    set((state) =>
      changes(state, { pinnedMessages: withEntry(state.pinnedMessages, channelId, pins) }),
    ),

  pinMessage: (channelId, pin) =>
    set((state) => {
      const pins = ownEntry(state.pinnedMessages, channelId) ?? [];
      if (pins.some(({ id }) => id === pin.id)) return state;
      const updated = [pin, ...pins].slice(0, MAX_PINS_PER_CHANNEL);
      return { pinnedMessages: { ...state.pinnedMessages, [channelId]: updated } };
    }),

  unpinMessage: (channelId, messageId) =>
    set((state) => {
      const pins = ownEntry(state.pinnedMessages, channelId);
      if (!pins?.some(({ id }) => id === messageId)) return state;
      const updated = pins.filter(({ id }) => id !== messageId);
      return { pinnedMessages: { ...state.pinnedMessages, [channelId]: updated } };
    }),

  async loadPinnedMessages(channelId) {
    try {
      const { pinned } = await api.getPinnedMessages(channelId);
      const arrivedAt = Date.now();
      const pins = mapWireList(pinned, (wire) =>
        mapPinnedMessage(wire, channelId, arrivedAt),
      ).slice(0, MAX_PINS_PER_CHANNEL);
      get().setPinnedMessages(channelId, pins);
    } catch (error) {
      console.error('getPinnedMessages failed:', error);
    }
  },

  async togglePinned(roomId, message) {
    if (!mayPin(get(), roomId)) return false;
    const pinned = ownEntry(get().pinnedMessages, roomId)?.some(({ id }) => id === message.id);
    try {
      if (pinned) {
        await api.unpinMessage(roomId, message.id);
        get().unpinMessage(roomId, message.id);
      } else {
        await api.pinMessage(roomId, message.id);
        // Only what a pin records: a loaded message also carries its reactions and reply.
        const { id, userId, name, avatar, avatarFrame, text, timestamp } = message;
        const pin = { id, userId, name, avatar, avatarFrame, text, timestamp };
        get().pinMessage(roomId, { ...pin, channelId: roomId, pinnedAt: Date.now() });
      }
      return true;
    } catch (error) {
      console.error('togglePinned failed:', error);
      get().pushToast({ text: serviceErrorText(error) ?? PIN_FAILURE_TEXT, type: 'error' });
      return false;
    }
  },

  async unpinAll(roomId) {
    if (!mayPin(get(), roomId)) return;
    for (const { id } of ownEntry(get().pinnedMessages, roomId) ?? []) {
      try {
        await api.unpinMessage(roomId, id);
      } catch (error) {
        console.error('unpinAll: unpinMessage failed:', error);
      }
    }
    get().setPinnedMessages(roomId, []);
  },
});
