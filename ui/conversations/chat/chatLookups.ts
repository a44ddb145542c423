import { createActiveMembersSelector } from '../../core/members/activeMembers';
import type { ChannelRecord, MemberRecord, MessageRecord } from '../../core/store/records';
import type { AppState } from '../../core/store/state';
import { memberDisplayName, memberNameColor } from '../../core/members/nameDisplay';

/** What the chat shows of a member: the name and its colour, and the rank for moderation. */
export type ChatMember = Pick<
  MemberRecord,
  'id' | 'name' | 'serverNick' | 'nickColor' | 'roleColor' | 'role'
>;

const CHAT_MEMBER_FIELDS = Object.keys({
  id: true,
  name: true,
  serverNick: true,
  nickColor: true,
  roleColor: true,
  role: true,
} satisfies Record<keyof ChatMember, true>) as (keyof ChatMember)[];

/**
 * A selector of the active server's members that keeps returning the list it returned before
 * while only what the chat does not show changed (a status, an activity): a large server's
 * presence changes then leave the chat's lookups, and so its rows, alone.
 */
export function createChatMembersSelector(): (state: AppState) => readonly MemberRecord[] {
  return createActiveMembersSelector(CHAT_MEMBER_FIELDS);
}

/** What drawing a message needs to know of the active server, and where its links lead. */
export interface ChatLookups {
  /** The member of the active server with that id. */
  member(userId: string): ChatMember | undefined;
  /** The member whose shown name equals the mentioned name, ignoring case. */
  mentionedMember(name: string): ChatMember | undefined;
  /** The active server's channel with exactly that name. */
  referencedChannel(name: string): ChannelRecord | undefined;
  openProfile(userId: string): void;
  openChannel(channelId: string): void;
}

/** Lookups over one member list and channel list; the first of equal names wins. */
export function createChatLookups(
  members: readonly MemberRecord[],
  channels: readonly ChannelRecord[],
  actions: Pick<ChatLookups, 'openProfile' | 'openChannel'>,
): ChatLookups {
  const byId = new Map<string, ChatMember>();
  const byShownName = new Map<string, ChatMember>();
  const channelByName = new Map<string, ChannelRecord>();
  for (const member of members) {
    if (!byId.has(member.id)) byId.set(member.id, member);
    const shown = memberDisplayName(member).toLowerCase();
    if (!byShownName.has(shown)) byShownName.set(shown, member);
  }
  for (const channel of channels) {
    if (!channelByName.has(channel.name)) channelByName.set(channel.name, channel);
  }
  return {
    member: (userId) => byId.get(userId),
    mentionedMember: (name) => byShownName.get(name.toLowerCase()),
    referencedChannel: (name) => channelByName.get(name),
    ...actions,
  };
}

/** A user's name as the chat shows it: by the display rule for members, else the stored name. */
export function shownNameOf(
  lookups: Pick<ChatLookups, 'member'>,
  userId: string,
  storedName: string,
): string {
  const member = lookups.member(userId);
  return (member && memberDisplayName(member)) || storedName;
}

/** A message's author as the chat shows them: by the display rule for members of the server. */
export function authorOf(
  message: Pick<MessageRecord, 'userId' | 'name'>,
  lookups: Pick<ChatLookups, 'member'>,
): { name: string; color: string | undefined } {
  const member = lookups.member(message.userId);
  return member
    ? { name: memberDisplayName(member), color: memberNameColor(member) }
    : { name: message.name, color: undefined };
}
