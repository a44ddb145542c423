import type { UiTextKey } from '../../core/i18n/catalogue';
import type { MemberRecord, PresenceStatus, StatusEntry } from '../../core/store/records';
import { parseStatus } from '../../core/service/api/wireMapping';

/** The CSS colour of a status dot; anything that is not a known status shows as online. */
export function statusDotColor(status: string): string {
  const shown = parseStatus(status);
  if (shown === 'dnd') return 'var(--red)';
  if (shown === 'offline') return 'var(--text-grey-6)';
  return 'var(--green)';
}

const HOVER_CARD_TEXTS: Record<PresenceStatus, string> = {
  online: 'В сети',
  dnd: 'Не беспокоить',
  offline: 'Не в сети',
};

/** How the hover card names a status. */
export function hoverCardStatusText(status: string): string {
  return HOVER_CARD_TEXTS[parseStatus(status)];
}

/** How the profile page names a status. */
export function profilePageStatusText(status: string): string {
  return hoverCardStatusText(status).toLowerCase();
}

/** The catalogue key of a status, as the user panel and the status menu name it. */
export function statusTextKey(status: string): UiTextKey {
  return parseStatus(status);
}

/** "🎮 Играет в CS2" as the hover card and the profile page write an activity. */
export function playingLine(activity: string): string {
  return `🎮 Играет в ${activity}`;
}

export interface OwnPresence {
  status: PresenceStatus;
  activity: string;
  customStatus: string;
}

/**
 * The line under the user's name in the user panel: the custom status when set, else the
 * game while not offline, else the status itself.
 */
export function ownStatusLine(
  { status, activity, customStatus }: OwnPresence,
  text: (key: UiTextKey) => string,
): string {
  if (customStatus) return `«${customStatus}»`;
  if (activity && status !== 'offline') return `🎮 ${text('playing')} ${activity}`;
  return text(statusTextKey(status));
}

/** Another user's presence as the hover card tells it. */
export interface ShownPresence {
  status: string;
  activity: string;
  customStatus: string;
}

/**
 * The hover card's presence: the live record's status, else the member record's, else the
 * member's online flag; activity and custom status come whole from the live record when there
 * is one, so a game the live record no longer names is not shown.
 */
export function hoverCardPresence(
  live: StatusEntry | undefined,
  member: Pick<MemberRecord, 'status' | 'online' | 'activity' | 'customStatus'> | undefined,
): ShownPresence {
  const status = live?.status || member?.status || (member?.online ? 'online' : 'offline');
  const source = live ?? member;
  return { status, activity: source?.activity ?? '', customStatus: source?.customStatus ?? '' };
}

/**
 * The profile page's presence: the live status, else the fetched one, else online; the live
 * activity when it names a game, else the fetched one.
 */
export function profilePagePresence(
  live: StatusEntry | undefined,
  fetched: { status: string; activity: string },
): { status: string; activity: string } {
  return {
    status: live?.status || fetched.status || 'online',
    activity: live?.activity || fetched.activity,
  };
}
