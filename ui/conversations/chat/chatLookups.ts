import type { ChannelRecord, MemberRecord, MessageRecord } from '../../core/store/records';
import { memberDisplayName, memberNameColor } from '../../core/members/nameDisplay';

/** What drawing a message needs to know of the active server, and where its links lead. */
export interface ChatLookups {
  /** The member of the active server with that id. */
  member(userId: string): MemberRecord | undefined;
  /** The member whose shown name equals the mentioned name, ignoring case. */
  mentionedMember(name: string): MemberRecord | undefined;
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
  const byId = new Map<string, MemberRecord>();
  const byShownName = new Map<string, MemberRecord>();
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
