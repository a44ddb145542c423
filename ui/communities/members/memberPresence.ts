import type { MemberRecord, StatusEntry } from '../../core/store/records';

/**
 * What the member list shows of a member's presence: the live values once one arrived on the
 * gateway (an empty live activity means the game was closed), else the listed ones.
 */
export function memberPresence(member: MemberRecord, live: StatusEntry | undefined): StatusEntry {
  return (
    live ?? {
      status: member.status,
      activity: member.activity,
      customStatus: member.customStatus,
    }
  );
}
