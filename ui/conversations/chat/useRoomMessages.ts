import { useEffect, useState } from 'react';
import type { MessageRecord } from '../../core/store/records';
import { messagesOfRoom, type MessagesByRoom } from '../../core/store/roomMessages';
import { useAppStoreApi } from '../../core/store/storeContext';

export interface RoomMessages {
  /** The room's messages in list order. */
  room: MessageRecord[];
  /** Every room's messages: replies may answer a message of any room. */
  all: MessagesByRoom;
}

function sameMessages(a: MessageRecord[], b: MessageRecord[]): boolean {
  return a.length === b.length && a.every((message, i) => message === b[i]);
}

/**
 * The room's messages as the panel draws them. A burst of live messages changes the store
 * once per message; the panel takes the list at most once per animation frame, and keeps
 * its list when only other rooms changed, so that neither redraws it needlessly.
 */
export function useRoomMessages(roomId: string): RoomMessages {
  const store = useAppStoreApi();
  const [messages, setMessages] = useState<RoomMessages & { roomId: string }>(() => {
    const all = store.getState().messagesByRoom;
    return { roomId, all, room: messagesOfRoom(all, roomId) };
  });

  useEffect(() => {
    let frame = 0;
    const take = () => {
      frame = 0;
      const all = store.getState().messagesByRoom;
      setMessages((current) => {
        if (current.all === all && current.roomId === roomId) return current;
        const room = messagesOfRoom(all, roomId);
        const kept = current.roomId === roomId && sameMessages(current.room, room);
        return { roomId, all, room: kept ? current.room : room };
      });
    };
    const unsubscribe = store.subscribe((state, previous) => {
      if (state.messagesByRoom !== previous.messagesByRoom && frame === 0) {
        frame = requestAnimationFrame(take);
      }
    });
    // The list may have changed between the first draw and this subscription.
    take();
    return () => {
      unsubscribe();
      cancelAnimationFrame(frame);
    };
  }, [store, roomId]);

  if (messages.roomId === roomId) return messages;
  // A new room is drawn from the store at once, before the subscription catches up.
  const all = store.getState().messagesByRoom;
  return { all, room: messagesOfRoom(all, roomId) };
}
