// The chat's own store fields, apart from its actions: the store is created with them.

export interface MessagesState {
  /** Keyed by room id: no older history to load. */
  historyLoadedAll: Record<string, boolean>;
}

export function initialMessagesState(): MessagesState {
  return { historyLoadedAll: {} };
}
