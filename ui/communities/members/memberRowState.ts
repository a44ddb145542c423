import { useCallback, useRef, type RefCallback } from 'react';
import { selectActiveMembers } from '../../core/members/activeMembers';
import type { MemberRecord, PresenceStatus, StatusEntry } from '../../core/store/records';
import { selectLivePresence } from '../../core/store/selectors';
import type { AppStore } from '../../core/store/slice';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { sameMember } from './sameMember';

/**
 * The member a row was grouped as, in the latest record the store holds at the row's place;
 * the grouped record while that place holds someone else (the list is being regrouped).
 */
function latestRecord(state: AppStore, storedAt: number, grouped: MemberRecord): MemberRecord {
  const stored = selectActiveMembers(state)[storedAt];
  return stored?.id === grouped.id ? stored : grouped;
}

/**
 * One field of what the list shows of a member's presence: the live value once one is known
 * (the user's own, or one the gateway brought; an empty live activity means the game was
 * closed), else the listed one.
 */
function presenceField<Field extends keyof StatusEntry>(
  member: MemberRecord,
  live: StatusEntry | undefined,
  field: Field,
): StatusEntry[Field] {
  return live ? live[field] : member[field];
}

/**
 * The member's latest record for a row to draw, kept as last drawn while only the status
 * changed: the row's dot follows the status by itself (see {@link usePresenceDot}).
 */
export function useRowMember(storedAt: number, grouped: MemberRecord): MemberRecord {
  const drawn = useRef(grouped);
  return useAppState((state) => {
    const latest = latestRecord(state, storedAt, grouped);
    if (!sameMember(latest, drawn.current, 'status')) drawn.current = latest;
    return drawn.current;
  });
}

/** A member's activity or custom status as a row writes it, live first. */
export function useRowPresenceText(
  member: MemberRecord,
  field: 'activity' | 'customStatus',
): string {
  return useAppState((state) => presenceField(member, selectLivePresence(state, member.id), field));
}

const DOT_CLASS: Record<PresenceStatus, string> = {
  online: 'member-row__dot',
  dnd: 'member-row__dot member-row__dot--dnd',
  offline: 'member-row__dot member-row__dot--offline',
};

/**
 * Keeps a row's presence dot on the member's status, listed or live, straight from the store:
 * the ref to give the dot's element, which follows the store for as long as that element is
 * in the document. A status is what changes most often in a large server (reloads and presence
 * events bring new ones all the time) and the dot is all it changes in a row, so the dot's
 * class is written here rather than by a render of the row: a change of status costs no
 * render, and no task of React's after it. The element is given no class by React, which
 * would write it back.
 */
export function usePresenceDot(
  storedAt: number,
  grouped: MemberRecord,
): RefCallback<HTMLSpanElement> {
  const store = useAppStoreApi();
  return useCallback(
    (element: HTMLSpanElement) => {
      const show = (state: AppStore) => {
        const member = latestRecord(state, storedAt, grouped);
        const live = selectLivePresence(state, member.id);
        const className = DOT_CLASS[presenceField(member, live, 'status')];
        if (element.className !== className) element.className = className;
      };
      show(store.getState());
      return store.subscribe(show);
    },
    [store, storedAt, grouped],
  );
}
