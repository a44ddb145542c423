import { Hash, Lock, Pencil, PhoneCall, Settings, Trash2, Volume2 } from 'lucide-react';
import { useRef, useState, type ReactNode } from 'react';
import type { ChannelRecord, ServerRank, ServerRecord } from '../../core/store/records';
import { selectRoomUnreadCount } from '../../core/store/selectors';
import { useAppState } from '../../core/store/storeContext';
import { mayManageChannels, maySpeak, mayWrite } from '../../core/members/ranks';
import { useConfirm } from '../../core/widgets/ConfirmDialog';
import { renamedChannelName } from './channelNames';
import { ChannelNameInput } from './ChannelNameInput';
import { CHANNEL_BADGE_CAP, badgeText } from './unreadBadges';
import { VoiceOccupants } from './VoiceOccupants';
import { ChannelSettingsDialog } from '../settings/ChannelSettingsDialog';

const CANNOT_WRITE = 'Вы не можете писать в этом канале';
const CANNOT_SPEAK = 'Вы не можете говорить в этом канале';
const CONNECTED = 'Вы подключены';

/** The question asked before a channel is deleted. */
export function deleteChannelQuestion(name: string): string {
  return `Удалить канал «#${name}»? Это действие необратимо.`;
}

export interface ChannelRowProps {
  server: ServerRecord;
  channel: ChannelRecord;
  /** The user's rank on the server. */
  rank: ServerRank;
}

/**
 * A channel of the sidebar. A text channel opens in the main area; a voice channel is joined,
 * and its occupants are listed below it. Moderators rename and delete channels here.
 */
export function ChannelRow({ server, channel, rank }: ChannelRowProps) {
  const isVoice = channel.type === 'voice';
  const active = useAppState((state) => state.activeRoom === channel.id);
  const unread = useAppState((state) => (isVoice ? 0 : selectRoomUnreadCount(state, channel.id)));
  const connected = useAppState((state) => isVoice && state.voiceConnection?.roomId === channel.id);
  const setActiveRoom = useAppState((state) => state.setActiveRoom);
  const joinVoice = useAppState((state) => state.joinVoice);
  const deleteChannel = useAppState((state) => state.deleteChannel);
  const [renaming, setRenaming] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [confirmation, ask] = useConfirm();

  const locked = isVoice ? !maySpeak(rank, channel) : !mayWrite(rank, channel);
  const open = () => (isVoice ? joinVoice(channel.id, server.id) : setActiveRoom(channel.id));
  const remove = async () => {
    if (await ask(deleteChannelQuestion(channel.name))) await deleteChannel(server.id, channel.id);
  };

  const classes = ['channel-row'];
  if (active) classes.push('channel-row--active');
  if (unread > 0) classes.push('channel-row--unread');

  return (
    <li className="channel-list__entry">
      {renaming ? (
        <ChannelRenameInput server={server} channel={channel} onDone={() => setRenaming(false)} />
      ) : (
        <div className={classes.join(' ')}>
          <button
            type="button"
            className="channel-row__open"
            onClick={open}
            aria-current={active ? 'page' : undefined}
          >
            {isVoice ? (
              <Volume2 className="channel-row__icon" size={18} aria-hidden="true" />
            ) : (
              <Hash className="channel-row__icon" size={18} aria-hidden="true" />
            )}
            <span className="channel-row__name">{channel.name}</span>
            {connected && (
              <Mark label={CONNECTED} className="channel-row__mark--connected">
                <PhoneCall size={13} />
              </Mark>
            )}
            {locked && (
              <Mark label={isVoice ? CANNOT_SPEAK : CANNOT_WRITE}>
                <Lock size={13} />
              </Mark>
            )}
            {unread > 0 && (
              <span className="channel-row__badge">{badgeText(unread, CHANNEL_BADGE_CAP)}</span>
            )}
          </button>
          {mayManageChannels(rank) && (
            <span className="channel-row__actions">
              <RowAction label="Переименовать канал" onClick={() => setRenaming(true)}>
                <Pencil size={14} />
              </RowAction>
              <RowAction label="Настройки канала (права)" onClick={() => setSettingsOpen(true)}>
                <Settings size={14} />
              </RowAction>
              <RowAction label="Удалить канал" onClick={() => void remove()}>
                <Trash2 size={14} />
              </RowAction>
            </span>
          )}
        </div>
      )}
      {isVoice && <VoiceOccupants channelId={channel.id} />}
      {confirmation}
      {settingsOpen && (
        <ChannelSettingsDialog
          serverId={server.id}
          channel={channel}
          onClose={() => setSettingsOpen(false)}
        />
      )}
    </li>
  );
}

/** A small sign inside the row that says something about the channel in its tooltip. */
function Mark({
  label,
  className = '',
  children,
}: {
  label: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <span className={`channel-row__mark ${className}`} role="img" aria-label={label} title={label}>
      {children}
    </span>
  );
}

function RowAction({
  label,
  onClick,
  children,
}: {
  label: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="channel-row__action"
      aria-label={label}
      title={label}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/**
 * The row's name as a field. Enter or leaving the field renames the channel to the trimmed
 * text; Escape keeps the old name. Either way the field closes once.
 */
function ChannelRenameInput({
  server,
  channel,
  onDone,
}: {
  server: ServerRecord;
  channel: ChannelRecord;
  onDone: () => void;
}) {
  const renameChannel = useAppState((state) => state.renameChannel);
  const finished = useRef(false);

  const finish = (text: string | null) => {
    if (finished.current) return;
    finished.current = true;
    onDone();
    const name = text === null ? null : renamedChannelName(text, channel.name);
    if (name !== null) void renameChannel(server.id, channel.id, name);
  };

  return (
    <ChannelNameInput
      label="Новое название канала"
      initialValue={channel.name}
      onEnter={finish}
      onBlur={finish}
      onEscape={() => finish(null)}
    />
  );
}
