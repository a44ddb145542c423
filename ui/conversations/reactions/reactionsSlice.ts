import { serviceErrorText } from '../../core/service/requestError';
import type { MessageRecord, ReactionEntry, ReactionUser } from '../../core/store/records';
import { locateMessage, withHeldMessage, type MessagesByRoom } from '../../core/store/roomMessages';
import type { SliceCreator } from '../../core/store/slice';
import { ownEntry, withoutKey } from '../../core/store/stateChanges';
import { MAX_LISTED_REACTORS } from '../../core/service/api/wireMapping';

/** One user's reaction as the gateway announces it (and as the optimistic toggle applies it). */
export interface ReactionAdded {
  message_id: string;
  emoji: string;
  user_id: string;
  name: string;
  avatar: string;
}

export type ReactionRemoved = Pick<ReactionAdded, 'message_id' | 'emoji' | 'user_id'>;

export interface ReactionsActions {
  /** Counts a user's reaction once; a reaction already counted changes nothing. */
  applyReactionAdded(reaction: ReactionAdded): void;
  /** Takes a user's reaction back; the chip goes when nobody listed is left. */
  applyReactionRemoved(reaction: ReactionRemoved): void;
  /**
   * Adds the signed-in user's reaction, or takes it back when they have reacted with the
   * emoji: the store changes at once and is put back when the service refuses.
   */
  toggleReaction(messageId: string, emoji: string): Promise<void>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ReactionsActions {}
}

const REACTION_FAILURE_TEXT = 'Не удалось изменить реакцию';

type Reactions = Record<string, ReactionEntry>;

function withAddition(reactions: Reactions, reactor: ReactionUser, emoji: string, isMe: boolean) {
  const entry = ownEntry(reactions, emoji);
  if (!entry) return { ...reactions, [emoji]: { emoji, count: 1, me: isMe, users: [reactor] } };
  const listed = entry.users.some(({ id }) => id === reactor.id);
  const me = entry.me || isMe;
  if (listed) return me === entry.me ? reactions : { ...reactions, [emoji]: { ...entry, me } };
  const users = [...entry.users.slice(1 - MAX_LISTED_REACTORS), reactor];
  return { ...reactions, [emoji]: { ...entry, count: entry.count + 1, me, users } };
}

/**
 * Without one user's reaction. The count drops by one for a listed reactor, and for the user
 * themself when marked as a reactor but not listed (large reactions list only 25); any other
 * removal cannot be told apart from a repeat and changes nothing.
 */
function withRemoval(reactions: Reactions, userId: string, emoji: string, isMe: boolean) {
  const entry = ownEntry(reactions, emoji);
  if (!entry) return reactions;
  const users = entry.users.filter(({ id }) => id !== userId);
  const listed = users.length !== entry.users.length;
  if (!listed && !(isMe && entry.me)) return reactions;
  const count = entry.count - 1;
  if (users.length === 0 || count <= 0) return withoutKey(reactions, emoji);
  return { ...reactions, [emoji]: { ...entry, count, me: isMe ? false : entry.me, users } };
}

/** The rooms with one message's reactions replaced; the same rooms when they are unchanged. */
function withReactions(
  byRoom: MessagesByRoom,
  messageId: string,
  change: (reactions: Reactions) => Reactions,
): MessagesByRoom {
  const held = locateMessage(byRoom, messageId);
  if (!held) return byRoom;
  const before = held.message.reactions ?? {};
  const after = change(before);
  if (after === before) return byRoom;
  const updated: MessageRecord = { ...held.message, reactions: after };
  // A message without reactions has no reaction map at all.
  if (Object.keys(after).length === 0) delete updated.reactions;
  return withHeldMessage(byRoom, held, updated);
}

/** True when the user's own mark is on the message's reaction with the emoji. */
function hasReacted(byRoom: MessagesByRoom, messageId: string, emoji: string): boolean {
  const reactions = locateMessage(byRoom, messageId)?.message.reactions;
  return reactions !== undefined && ownEntry(reactions, emoji)?.me === true;
}

export const createReactionsSlice: SliceCreator<ReactionsActions> = (set, get, { api }) => ({
  applyReactionAdded: ({ message_id, emoji, user_id, name, avatar }) =>
    set((state) => {
      const isMe = state.currentUser?.id === user_id;
      const reactor = { id: user_id, name, avatar };
      const messagesByRoom = withReactions(state.messagesByRoom, message_id, (reactions) =>
        withAddition(reactions, reactor, emoji, isMe),
      );
      return messagesByRoom === state.messagesByRoom ? state : { messagesByRoom };
    }),

  applyReactionRemoved: ({ message_id, emoji, user_id }) =>
    set((state) => {
      const isMe = state.currentUser?.id === user_id;
      const messagesByRoom = withReactions(state.messagesByRoom, message_id, (reactions) =>
        withRemoval(reactions, user_id, emoji, isMe),
      );
      return messagesByRoom === state.messagesByRoom ? state : { messagesByRoom };
    }),

  async toggleReaction(messageId, emoji) {
    const { currentUser, messagesByRoom } = get();
    if (!currentUser) return;
    const reaction = { message_id: messageId, emoji, user_id: currentUser.id };
    const add = () =>
      get().applyReactionAdded({ ...reaction, name: currentUser.name, avatar: currentUser.avatar });
    const remove = () => get().applyReactionRemoved(reaction);
    const reacted = hasReacted(messagesByRoom, messageId, emoji);
    // The service's own event for this change then finds it made already.
    if (reacted) remove();
    else add();
    try {
      if (reacted) await api.removeReaction(messageId, emoji);
      else await api.addReaction(messageId, emoji);
    } catch (error) {
      console.error('toggleReaction failed:', error);
      get().pushToast({ text: serviceErrorText(error) ?? REACTION_FAILURE_TEXT, type: 'error' });
      if (reacted) add();
      else remove();
    }
  },
});
