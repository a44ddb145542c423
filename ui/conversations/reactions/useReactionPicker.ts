import { useCallback, useMemo, useState } from 'react';

/** The one reaction picker a chat panel may have open. */
export interface ReactionPickerState {
  /** The message whose picker is open in the panel's room; null when none is. */
  openFor: string | null;
  /** Opens the message's picker, closing any other; closes it when it is open. */
  toggle(messageId: string): void;
  close(): void;
}

/** Which message's reaction picker is open in a panel; a change of room closes it. */
export function useReactionPicker(roomId: string): ReactionPickerState {
  const [open, setOpen] = useState<{ roomId: string; messageId: string } | null>(null);
  const openFor = open?.roomId === roomId ? open.messageId : null;

  const toggle = useCallback(
    (messageId: string) =>
      setOpen((current) =>
        current?.roomId === roomId && current.messageId === messageId
          ? null
          : { roomId, messageId },
      ),
    [roomId],
  );
  const close = useCallback(() => setOpen(null), []);

  return useMemo(() => ({ openFor, toggle, close }), [openFor, toggle, close]);
}
