import { useEffect, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { ChatPanel } from '../../../conversations/chat/ChatPanel';
import { TextChannelView } from '../../../conversations/chat/TextChannelView';
import { DirectMessageView } from '../../../conversations/direct/DirectMessageView';
import { FriendsView } from '../../../conversations/friends/FriendsView';
import { VoiceChannelView } from '../../../voice/view/VoiceChannelView';
import { VoiceTileMemberMenu } from './VoiceTileMemberMenu';
import { useAppState } from '../../../core/store/storeContext';
import { chooseMainView, mainViewKey, type MainView } from '../screenChoice';

/** How long the old view takes to fade out before the new one fades in. */
export const VIEW_FADE_MS = 150;

/**
 * The view the selection calls for. A change of view, or of room, fades the old view out and
 * then mounts a new one, so that no view ever serves two rooms.
 */
export function MainArea() {
  const chosen = useAppState(useShallow(chooseMainView));
  const [shown, setShown] = useState<MainView>(chosen);
  const leaving = mainViewKey(shown) !== mainViewKey(chosen);

  useEffect(() => {
    if (!leaving) return;
    const timer = setTimeout(() => setShown(chosen), VIEW_FADE_MS);
    return () => clearTimeout(timer);
  }, [leaving, chosen]);

  return (
    <div
      key={mainViewKey(shown)}
      className={leaving ? 'main-view main-view--leaving' : 'main-view'}
      data-view={shown.kind}
    >
      {shown.kind === 'pickChannel' && <PickChannelHint />}
      {shown.kind === 'textChannel' && <TextChannelView roomId={shown.roomId} />}
      {shown.kind === 'directMessages' && <DirectMessageView roomId={shown.roomId} />}
      {shown.kind === 'friends' && <FriendsView />}
      {shown.kind === 'voiceChannel' && (
        <VoiceChannelView
          roomId={shown.roomId}
          renderChat={(send) => <ChatPanel roomId={shown.roomId} host={{ send }} />}
          TileMenu={VoiceTileMemberMenu}
        />
      )}
    </div>
  );
}

function PickChannelHint() {
  return (
    <div className="main-view__hint">
      <h2 className="main-view__hint-title">Выбери канал</h2>
      <p className="main-view__hint-text">Нажми на любой канал в боковом меню</p>
    </div>
  );
}
