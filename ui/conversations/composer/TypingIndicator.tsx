import { Fragment, useEffect, useState } from 'react';
import { memberNameColor } from '../../core/members/nameDisplay';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState } from '../../core/store/storeContext';
import type { ChatLookups } from '../chat/chatLookups';
import { TYPING_CLOCK_TICK_MS, activeTypists, typingVerb } from './typingIndicator';

/** The panel's clock, moving on every 2 s while the panel is shown. */
function useTypingClock(): number {
  const [clock, setClock] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setClock(Date.now()), TYPING_CLOCK_TICK_MS);
    return () => clearInterval(timer);
  }, []);
  return clock;
}

/** Who else is typing in the room: bouncing dots, the names in member colours, "печата(е|ю)т...". */
export function TypingIndicator({ roomId, lookups }: { roomId: string; lookups: ChatLookups }) {
  const marks = useAppState((state) => ownEntry(state.typingUsers, roomId));
  const myId = useAppState((state) => state.currentUser?.id);
  const clock = useTypingClock();
  const typists = activeTypists(marks, myId, clock);

  return (
    <div className="typing-indicator" aria-live="polite">
      {typists.length > 0 && (
        <>
          <span className="typing-indicator__dots" aria-hidden="true">
            <span />
            <span />
            <span />
          </span>
          <span className="typing-indicator__text">
            {typists.map(({ userId, name }, i) => {
              const member = lookups.member(userId);
              return (
                <Fragment key={userId}>
                  {i > 0 && ', '}
                  <span
                    className="typing-indicator__name"
                    style={{ color: member && memberNameColor(member) }}
                  >
                    {name}
                  </span>
                </Fragment>
              );
            })}{' '}
            {typingVerb(typists.length)}
          </span>
        </>
      )}
    </div>
  );
}
