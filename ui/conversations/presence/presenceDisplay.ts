import type { UiTextKey } from '../../core/i18n/catalogue';
import type { PresenceStatus } from '../../core/store/records';
import { parseStatus } from '../../core/store/wireMapping';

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
