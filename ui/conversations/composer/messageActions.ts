import type { MessageRecord } from '../../core/store/records';
import type { ChatHost } from './chatHost';

/** The message entries the member menu offers on a message; an absent one is not shown. */
export interface MessageMenuActions {
  onEditMessage?(): void;
  onDeleteMessage?(): void;
}

/**
 * The user edits only their own messages, where the host can edit. They delete their own
 * where the host can delete, and others' too when they may moderate.
 */
export function messageMenuActions(
  message: MessageRecord,
  host: ChatHost,
  mayModerate: boolean,
  startEdit: (message: MessageRecord) => void,
): MessageMenuActions {
  const { edit, remove } = host;
  return {
    onEditMessage: message.isSelf && edit ? () => startEdit(message) : undefined,
    onDeleteMessage:
      remove && (message.isSelf || mayModerate) ? () => void remove(message.id) : undefined,
  };
}
