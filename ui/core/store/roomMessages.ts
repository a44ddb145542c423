import type { MessageRecord } from './records';
import { ownEntry, withoutKey } from './stateChanges';

/**
 * The messages held, keyed by room id: each room's list in the order its view draws it, every
 * message under its own `channelId`. A room without messages has no entry, and no two
 * messages of any rooms share an id.
 */
export type MessagesByRoom = Record<string, MessageRecord[]>;

const NO_MESSAGES: MessageRecord[] = [];

/** The room's messages; one shared empty list for a room without any. */
export function messagesOfRoom(byRoom: MessagesByRoom, roomId: string): MessageRecord[] {
  return ownEntry(byRoom, roomId) ?? NO_MESSAGES;
}

/** How many messages all rooms hold together. */
export function countMessages(byRoom: MessagesByRoom): number {
  let count = 0;
  for (const list of Object.values(byRoom)) count += list.length;
  return count;
}

export interface HeldMessage {
  roomId: string;
  /** Position in the room's list. */
  index: number;
  message: MessageRecord;
}

/** Where the message with that id is held, in whatever room. */
export function locateMessage(byRoom: MessagesByRoom, messageId: string): HeldMessage | undefined {
  for (const [roomId, list] of Object.entries(byRoom)) {
    const index = list.findIndex(({ id }) => id === messageId);
    const message = list[index];
    if (message) return { roomId, index, message };
  }
  return undefined;
}

/** The map with one room's list replaced; an empty list takes the room out. */
export function withRoomMessages(
  byRoom: MessagesByRoom,
  roomId: string,
  list: MessageRecord[],
): MessagesByRoom {
  if (list.length > 0) return { ...byRoom, [roomId]: list };
  return Object.hasOwn(byRoom, roomId) ? withoutKey(byRoom, roomId) : byRoom;
}

/** The map with one held message replaced in its place. */
export function withHeldMessage(
  byRoom: MessagesByRoom,
  { roomId, index }: HeldMessage,
  message: MessageRecord,
): MessagesByRoom {
  const list = [...messagesOfRoom(byRoom, roomId)];
  list[index] = message;
  return { ...byRoom, [roomId]: list };
}

/** A list of messages of any rooms grouped by room, each room keeping the list's order. */
export function groupByRoom(messages: readonly MessageRecord[]): MessagesByRoom {
  const byRoom = new Map<string, MessageRecord[]>();
  for (const message of messages) {
    const list = byRoom.get(message.channelId);
    if (list) list.push(message);
    else byRoom.set(message.channelId, [message]);
  }
  return Object.fromEntries(byRoom);
}
