import { useEffect, useMemo } from 'react';
import { selectActiveChannels } from '../../core/store/selectors';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { useRoomConnection } from '../../core/room/useRoomConnection';
import type { ChatHost } from '../composer/chatHost';
import { ChatPanel } from './ChatPanel';
import './TextChannelView.css';

/**
 * A server's text channel: its name over the chat panel. The view holds the channel's room
 * connection, through which its messages are sent, for as long as it is shown.
 */
export function TextChannelView({ roomId }: { roomId: string }) {
  const name = useAppState(
    (state) => selectActiveChannels(state).find((channel) => channel.id === roomId)?.name ?? roomId,
  );
  const connection = useRoomConnection(roomId, 'text');
  const host = useMemo<ChatHost>(
    () => ({
      send: (text, replyTo) => connection.sendChat(text, replyTo),
      edit: (messageId, newText) => connection.editMessage(messageId, newText),
      remove: (messageId) => connection.deleteMessage(messageId),
    }),
    [connection],
  );
  useServerMembersLoaded();

  return (
    <div className="text-channel">
      <header className="text-channel__header">
        <h2 className="text-channel__name">
          <span className="text-channel__hash" aria-hidden="true">
            #
          </span>
          {name}
        </h2>
        <span className="text-channel__kind">Текстовый канал</span>
      </header>
      <ChatPanel roomId={roomId} host={host} fullWidth />
    </div>
  );
}

/**
 * Authors and mentions are named by the active server's member list: it is loaded when the
 * store holds none for that server yet.
 */
function useServerMembersLoaded() {
  const store = useAppStoreApi();
  const serverId = useAppState((state) => state.activeServerId);
  useEffect(() => {
    if (!serverId) return;
    const { serverMembers, refreshServerMembers } = store.getState();
    if (!ownEntry(serverMembers, serverId)) void refreshServerMembers(serverId);
  }, [store, serverId]);
}
