import { ChevronDown, Plus } from 'lucide-react';
import { useId, useState } from 'react';
import type {
  ChannelRecord,
  ChannelType,
  ServerRank,
  ServerRecord,
} from '../../core/store/records';
import { useAppState } from '../../core/store/storeContext';
import { mayManageChannels } from '../../core/members/ranks';
import { newChannelName } from './channelNames';
import { ChannelNameInput } from './ChannelNameInput';
import { ChannelRow } from './ChannelRow';

const GROUP_TEXTS: Record<ChannelType, { title: string; placeholder: string }> = {
  text: { title: 'Текстовые каналы', placeholder: 'название-канала' },
  voice: { title: 'Голосовые каналы', placeholder: 'Голосовой...' },
};

export interface ChannelGroupProps {
  server: ServerRecord;
  type: ChannelType;
  /** The server's channels of this kind, in the service's order. */
  channels: ChannelRecord[];
  rank: ServerRank;
}

/** One kind of channel under a title that folds the list; moderators add channels here. */
export function ChannelGroup({ server, type, channels, rank }: ChannelGroupProps) {
  const addChannel = useAppState((state) => state.addChannel);
  const [expanded, setExpanded] = useState(true);
  const [adding, setAdding] = useState(false);
  const listId = useId();
  const { title, placeholder } = GROUP_TEXTS[type];

  const startAdding = () => {
    setExpanded(true);
    setAdding(true);
  };
  // The field closes before the service answers; a failure comes back as a toast.
  const create = (typed: string) => {
    const name = newChannelName(typed);
    if (name === null) return;
    setAdding(false);
    void addChannel(server.id, name, type);
  };

  return (
    <section className="channel-group" aria-label={title}>
      <div className="channel-group__header">
        <button
          type="button"
          className="channel-group__toggle"
          aria-expanded={expanded}
          aria-controls={listId}
          onClick={() => setExpanded(!expanded)}
        >
          <ChevronDown
            className={
              expanded
                ? 'channel-group__chevron'
                : 'channel-group__chevron channel-group__chevron--folded'
            }
            size={12}
            strokeWidth={3}
            aria-hidden="true"
          />
          {title}
        </button>
        {mayManageChannels(rank) && (
          <button
            type="button"
            className="channel-group__add"
            aria-label="Создать канал"
            title="Создать канал"
            onClick={startAdding}
          >
            <Plus size={16} />
          </button>
        )}
      </div>
      {expanded && (
        <ul className="channel-list" id={listId}>
          {channels.map((channel) => (
            <ChannelRow key={channel.id} server={server} channel={channel} rank={rank} />
          ))}
          {adding && (
            <li className="channel-list__entry">
              <ChannelNameInput
                label="Название нового канала"
                placeholder={placeholder}
                onEnter={create}
                onEscape={() => setAdding(false)}
                onBlur={(text) => {
                  if (text.trim() === '') setAdding(false);
                }}
              />
            </li>
          )}
        </ul>
      )}
    </section>
  );
}
