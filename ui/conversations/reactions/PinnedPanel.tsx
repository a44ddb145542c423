import { Pin, PinOff, X } from 'lucide-react';
import { useState } from 'react';
import type { PinnedRecord } from '../../core/store/records';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState } from '../../core/store/storeContext';
import { Spinner } from '../../core/widgets/Spinner';
import { shownNameOf, type ChatLookups } from '../chat/chatLookups';
import { formatMessageTime } from '../chat/messageLayout';
import { mayPin } from './pinRules';
import './PinnedPanel.css';

export interface PinnedPanelProps {
  roomId: string;
  lookups: ChatLookups;
  /** Shows the pinned message in the timeline, when it is loaded there. */
  onJump(messageId: string): void;
}

/** The room's pinned messages above its timeline; the owner unpins them here. */
export function PinnedPanel({ roomId, lookups, onJump }: PinnedPanelProps) {
  const pins = useAppState((state) => ownEntry(state.pinnedMessages, roomId));
  const owner = useAppState((state) => mayPin(state, roomId));
  const togglePinned = useAppState((state) => state.togglePinned);
  const unpinAll = useAppState((state) => state.unpinAll);
  const [unpinning, setUnpinning] = useState<ReadonlySet<string>>(new Set());
  const [unpinningAll, setUnpinningAll] = useState(false);
  if (!pins || pins.length === 0) return null;

  const unpin = async (pin: PinnedRecord) => {
    setUnpinning((ids) => new Set(ids).add(pin.id));
    await togglePinned(roomId, pin);
    setUnpinning((ids) => {
      const rest = new Set(ids);
      rest.delete(pin.id);
      return rest;
    });
  };

  const unpinEvery = async () => {
    setUnpinningAll(true);
    await unpinAll(roomId);
    setUnpinningAll(false);
  };

  return (
    <section className="pinned-panel" aria-label="Закреплённые">
      <header className="pinned-panel__header">
        <Pin size={14} aria-hidden="true" className="pinned-panel__mark" />
        <span className="pinned-panel__title">Закреплённые</span>
        {owner && (
          <button
            type="button"
            className="pinned-panel__button"
            title="Открепить все"
            aria-label="Открепить все"
            disabled={unpinningAll}
            onClick={() => void unpinEvery()}
          >
            {unpinningAll ? (
              <Spinner label="Открепление" />
            ) : (
              <PinOff size={14} aria-hidden="true" />
            )}
          </button>
        )}
      </header>
      <ul className="pinned-panel__list">
        {pins.map((pin) => (
          <li key={pin.id} className="pinned-panel__line">
            <button type="button" className="pinned-panel__message" onClick={() => onJump(pin.id)}>
              <span className="pinned-panel__author">
                {shownNameOf(lookups, pin.userId, pin.name)}
              </span>
              <span className="pinned-panel__text">{pin.text}</span>
              <time className="pinned-panel__time">{formatMessageTime(pin.timestamp)}</time>
            </button>
            {owner && (
              <button
                type="button"
                className="pinned-panel__button"
                title="Открепить"
                aria-label="Открепить"
                disabled={unpinningAll || unpinning.has(pin.id)}
                onClick={() => void unpin(pin)}
              >
                <X size={14} aria-hidden="true" />
              </button>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
