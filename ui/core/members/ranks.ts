import type { ChannelRecord, ServerRank, ServerRecord } from '../store/records';

const RANK_ORDER: Readonly<Record<ServerRank, number>> = { owner: 3, moderator: 2, member: 1 };

/** A rank's place in the order; anything that is not a rank stands below "member". */
export function rankValue(rank: string | undefined): number {
  return rank !== undefined && Object.hasOwn(RANK_ORDER, rank) ? RANK_ORDER[rank as ServerRank] : 0;
}

/** True when the rank may act where the required one is asked for. */
export function rankAtLeast(rank: string | undefined, required: ServerRank): boolean {
  return rankValue(rank) >= rankValue(required);
}

/**
 * The user's rank on a server. The owner is the owner whatever the record's own rank says,
 * so a reply that left the rank out does not take the owner's controls away.
 */
export function userRankOn(server: ServerRecord, userId: string | undefined): ServerRank {
  if (server.myRole === 'owner' || (userId !== undefined && server.ownerId === userId)) {
    return 'owner';
  }
  return server.myRole;
}

/** Adding, renaming and deleting channels, and their settings. */
export function mayManageChannels(rank: ServerRank): boolean {
  return rankAtLeast(rank, 'moderator');
}

/** Writing in a text channel; a channel without a requirement lets every member write. */
export function mayWrite(rank: ServerRank, channel: ChannelRecord): boolean {
  return rankAtLeast(rank, channel.writeRole ?? 'member');
}

/** Speaking in a voice channel; a channel without a requirement lets every member speak. */
export function maySpeak(rank: ServerRank, channel: ChannelRecord): boolean {
  return rankAtLeast(rank, channel.speakRole ?? 'member');
}
