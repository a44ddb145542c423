import { useState, type ReactNode } from 'react';
import { memberDisplayName, memberNameColor } from '../../core/members/nameDisplay';
import type { RoomUser } from '../../core/store/records';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState } from '../../core/store/storeContext';
import { Spinner } from '../../core/widgets/Spinner';
import type { VoiceCall } from '../call/voiceCall';
import { useCallState, useVoiceCall } from '../VoiceConnectionProvider';
import { CallControls } from './CallControls';
import { PulsingDot } from './CallPulses';
import { useCallMenuEntries } from './callMenuEntries';
import { ParticipantTile, type ParticipantTileProps } from './ParticipantTile';
import { participantCountText } from './participantCount';
import type { VoiceTileMenu, VoiceTileMenuProps } from './tileMenu';
import './VoiceChannelView.css';

/** Sends a message into the call's room; false when it could not go out. */
export type CallChatSend = (text: string, replyTo?: string) => boolean;

export interface VoiceChannelViewProps {
  roomId: string;
  /** The room's chat panel, sending through the call (no editing or deleting). */
  renderChat(send: CallChatSend): ReactNode;
  /** The member menu the tiles open. */
  TileMenu: VoiceTileMenu;
}

interface OpenMenu {
  user: RoomUser;
  isSelf: boolean;
  pointer: { x: number; y: number };
}

/** The joined voice channel: participants' tiles, the call controls and the side chat. */
export function VoiceChannelView({ roomId, renderChat, TileMenu }: VoiceChannelViewProps) {
  const call = useVoiceCall();
  const connectionStates = useCallState(call, (snapshot) => snapshot.peerConnectionStates);
  const mutedUsers = useCallState(call, (snapshot) => snapshot.mutedUsers);
  const voiceConnection = useAppState((state) => state.voiceConnection);
  const me = useAppState((state) => state.currentUser);
  const usersInRoom = useAppState((state) => state.usersInRoom);
  const micMuted = useAppState((state) => state.micMuted);
  const deafened = useAppState((state) => state.deafened);
  const serverId = voiceConnection?.serverId ?? '';
  const members = useAppState((state) => ownEntry(state.serverMembers, serverId));
  const channelName = useAppState(
    (state) =>
      state.servers
        .find((server) => server.id === serverId)
        ?.channels.find((channel) => channel.id === roomId)?.name ?? roomId,
  );
  const [chatShown, setChatShown] = useState(true);
  const [menu, setMenu] = useState<OpenMenu | null>(null);

  if (!voiceConnection || !call || !me) {
    return (
      <div className="voice-view voice-view--waiting">
        <Spinner size="large" />
        <p>Подключение к голосовому каналу…</p>
      </div>
    );
  }

  const shownAs = (user: RoomUser) => {
    const member = members?.find(({ id }) => id === user.id);
    return member
      ? { name: memberDisplayName(member), color: memberNameColor(member) }
      : { name: user.name, color: undefined };
  };
  const self: RoomUser = {
    id: me.id,
    name: me.name,
    avatar: me.avatar,
    avatarFrame: me.avatarFrame,
  };
  const count = usersInRoom.length + 1;

  return (
    <div
      className="voice-view"
      onClick={(event) => {
        // Clicks inside the menu reach here through its portal: only the view's own close it.
        if (event.currentTarget.contains(event.target as Node)) setMenu(null);
      }}
    >
      <div className="voice-view__call">
        <header className="voice-view__header">
          <PulsingDot />
          <h2 className="voice-view__name">{channelName}</h2>
          <span className="voice-view__count">{participantCountText(count)}</span>
          <button
            type="button"
            className="voice-view__chat-toggle"
            aria-pressed={chatShown}
            onClick={() => setChatShown((shown) => !shown)}
          >
            Чат
          </button>
        </header>
        <ul className="voice-view__tiles" aria-label="Участники звонка">
          <OwnTile
            call={call}
            {...shownAs(self)}
            avatar={self.avatar}
            frame={self.avatarFrame}
            muted={micMuted}
            deafened={deafened}
            onOpenMenu={(event) =>
              setMenu({ user: self, isSelf: true, pointer: { x: event.clientX, y: event.clientY } })
            }
          />
          {usersInRoom.map((user) => (
            <ParticipantTile
              key={user.id}
              {...shownAs(user)}
              avatar={user.avatar}
              frame={user.avatarFrame}
              other={{
                state: ownEntry(connectionStates, user.id),
                mutedLocally: mutedUsers[user.id] === true,
              }}
              onOpenMenu={(event) =>
                setMenu({ user, isSelf: false, pointer: { x: event.clientX, y: event.clientY } })
              }
            />
          ))}
        </ul>
        <CallControls call={call} channelName={channelName} />
      </div>
      {chatShown && (
        <aside className="voice-view__chat" aria-label="Чат канала">
          {renderChat((text, replyTo) => call.sendChat(text, replyTo))}
        </aside>
      )}
      {menu && (
        <TileMenuWithCallEntries
          TileMenu={TileMenu}
          call={call}
          user={{ ...menu.user, name: shownAs(menu.user).name }}
          isSelf={menu.isSelf}
          serverId={serverId}
          pointer={menu.pointer}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}

/** The user's tile: the one part of the view that follows the speaking flag. */
function OwnTile({
  call,
  muted,
  deafened,
  ...props
}: Omit<ParticipantTileProps, 'self' | 'other'> & {
  call: VoiceCall;
  muted: boolean;
  deafened: boolean;
}) {
  const speaking = useCallState(call, (snapshot) => snapshot.isSpeaking);
  return <ParticipantTile {...props} self={{ muted, deafened, speaking }} />;
}

/** A tile's menu with the call's local mute and volume for another participant. */
function TileMenuWithCallEntries({
  TileMenu,
  call,
  ...props
}: Omit<VoiceTileMenuProps, 'voice'> & {
  TileMenu: VoiceTileMenu;
  call: VoiceCall;
}) {
  const voice = useCallMenuEntries(call, props.user.id);
  return <TileMenu {...props} voice={props.isSelf ? undefined : voice} />;
}
