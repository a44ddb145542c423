import { createContext, useContext } from 'react';

/**
 * What views of one feature may ask of the direct-message and friends features, which they
 * cannot import. The application layer provides it around the main layout.
 */
export interface SocialEntries {
  /** Opens the direct-message room with the user. */
  openDirectMessage(userId: string): void;
  /** Sends the user a friend request, then reloads the friend lists; failures are only logged. */
  sendFriendRequestAndRefresh(userId: string): Promise<void>;
  /** Ends the friendship, then reloads the friend lists; failures are only logged. */
  removeFriendAndRefresh(userId: string): Promise<void>;
}

const SocialEntriesContext = createContext<SocialEntries | null>(null);

export const SocialEntriesProvider = SocialEntriesContext.Provider;

export function useSocialEntries(): SocialEntries {
  const entries = useContext(SocialEntriesContext);
  if (!entries) throw new Error('The view is not inside a SocialEntriesProvider');
  return entries;
}
