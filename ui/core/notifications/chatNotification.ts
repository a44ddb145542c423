import { invokeHost, isInsideHost } from '../host/bridge';
import { hasNotificationPermission, isWindowHiddenByHost } from '../host/bridgeStart';
import type { CurrentUser } from '../store/records';
import { isDirectRoom } from '../store/roomIds';

/** The fields of a live chat message that decide whether it is worth a toast. */
export interface ChatEvent {
  userId: string;
  /** Room id; empty when the event names none. */
  channelId: string;
  text: string;
  name: string;
  avatar: string;
}

/** What a chat toast shows and which room its click opens. */
export interface ChatNotice {
  title: string;
  body: string;
  channelId: string;
  avatar: string;
}

/** Toast texts are cut by the page, in UTF-16 code units. */
export const NOTICE_TITLE_LIMIT = 60;
export const NOTICE_BODY_LIMIT = 140;
export const UNNAMED_SENDER_TITLE = 'Zephro';

/**
 * A notice for a direct message to the user or a message mentioning them by name ("@" and
 * the name, ignoring case, anywhere in the text); none for anything else, the user's own
 * messages included. Status, muted rooms and the time of day play no part.
 */
export function decideChatNotification(event: ChatEvent, me: CurrentUser): ChatNotice | null {
  if (!event.userId || event.userId === me.id) return null;
  const room = event.channelId;
  const isDirect = isDirectRoom(room) && room.includes(me.id);
  // Without a name every "@" would count as a mention of the user.
  const isMention =
    !isDirect && me.name !== '' && event.text.toLowerCase().includes(`@${me.name.toLowerCase()}`);
  if (!isDirect && !isMention) return null;
  return {
    title: event.name || UNNAMED_SENDER_TITLE,
    body: event.text,
    channelId: room,
    avatar: event.avatar,
  };
}

/** Out of sight: hidden to the tray, minimised or otherwise not visible; merely unfocused is in sight. */
function isWindowOutOfSight(): boolean {
  return isWindowHiddenByHost() || document.visibilityState === 'hidden';
}

/**
 * Asks the desktop host for a chat toast while its window is out of sight. When the host
 * cannot show one, a plain notification stands in (without click handling), if the user
 * allowed notifications. Every failure is silent.
 */
export async function showChatNotice(notice: ChatNotice): Promise<void> {
  if (!isInsideHost() || !isWindowOutOfSight()) return;
  const title = notice.title.slice(0, NOTICE_TITLE_LIMIT);
  const body = notice.body.slice(0, NOTICE_BODY_LIMIT);
  try {
    await invokeHost('notify_chat', {
      title,
      body,
      channelId: notice.channelId,
      avatar: notice.avatar,
    });
  } catch {
    if (!hasNotificationPermission()) return;
    try {
      new Notification(title, notice.avatar ? { body, icon: notice.avatar } : { body });
    } catch {
      // No notification facility: the message is in the chat all the same.
    }
  }
}

/** The decision and the toast for one live chat message. */
export function notifyChatMessage(event: ChatEvent, me: CurrentUser): void {
  const notice = decideChatNotification(event, me);
  if (notice) void showChatNotice(notice);
}
