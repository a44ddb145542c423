import type { PinnedRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { ownEntry } from '../../core/store/stateChanges';

export interface PinsActions {
  /** Puts a pin first in its channel's list, unless that message is pinned already. */
  pinMessage(channelId: string, pin: PinnedRecord): void;
  /** Removes a pin; the channel keeps its (possibly empty) list. */
  unpinMessage(channelId: string, messageId: string): void;
}

/** Pins kept per channel; the oldest goes first. */
export const MAX_PINS_PER_CHANNEL = 50;

export const createPinsSlice: SliceCreator<PinsActions> = (set) => ({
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
});
