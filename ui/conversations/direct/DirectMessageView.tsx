import { useMemo } from 'react';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { Spinner } from '../../core/widgets/Spinner';
import { ChatPanel } from '../chat/ChatPanel';
import type { ChatHost } from '../composer/chatHost';
import { peerOf } from './directRooms';
import { usePeerProfile } from './usePeerProfile';
import './DirectMessageView.css';

/**
 * A private conversation: the other user over the chat panel. Messages leave over REST;
 * edits and deletions show once the gateway announces them.
 */
export function DirectMessageView({ roomId }: { roomId: string }) {
  const store = useAppStoreApi();
  const userId = useAppState((state) => state.currentUser?.id);
  const host = useMemo<ChatHost>(() => {
    const actions = () => store.getState();
    return {
      send: (text, replyTo) => {
        void actions().sendDirectMessage(roomId, text, replyTo);
        return true;
      },
      edit: (messageId, text) => {
        void actions().editDirectMessage(roomId, messageId, text);
        return true;
      },
      remove: (messageId) => {
        void actions().deleteDirectMessage(roomId, messageId);
        return true;
      },
    };
  }, [store, roomId]);

  return (
    <div className="direct-message">
      <PeerHeader peerId={peerOf(roomId, userId)} />
      <ChatPanel roomId={roomId} host={host} fullWidth />
    </div>
  );
}

function PeerHeader({ peerId }: { peerId: string }) {
  const peer = usePeerProfile(peerId);
  return (
    <header className="direct-message__header">
      {peer === 'loading' ? (
        <>
          <Spinner />
          <span className="direct-message__loading">Загрузка...</span>
        </>
      ) : peer === 'failed' ? (
        <Avatar src="" name="?" size={24} />
      ) : (
        <>
          <Avatar src={peer.avatar} name={peer.name} size={24} frame={peer.avatarFrame} />
          <h2 className="direct-message__name">{peer.name}</h2>
        </>
      )}
    </header>
  );
}
