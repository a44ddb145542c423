import type { WireServer } from '../../core/service/api/wire';
import type { ServerInvitation, ServerRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { changes } from '../../core/store/stateChanges';
import { mapServer } from '../../core/service/api/wireMapping';

/** A server's invite link as the invite-friends dialog shows it. */
export interface InviteLink {
  url: string;
  /** 0 = unlimited. */
  maxUses: number;
}

export interface InvitationsActions {
  setServerInvites(invites: ServerInvitation[]): void;
  /**
   * Joins the invitation's server and makes it the active one; the server record, or nothing
   * when the service refused (that is only logged).
   */
  acceptServerInvite(invite: ServerInvitation): Promise<ServerRecord | undefined>;
  /** Removes the invitation once the service has declined it; a failure is only logged. */
  declineServerInvite(inviteId: string): Promise<void>;
  /**
   * Joins a server with a link or code sent exactly as given and makes it the active one.
   * Failures reach the caller, whose dialog shows them.
   */
  joinServerByLink(code: string): Promise<ServerRecord>;
  /** The server's current invite link; null when it has none or the lookup failed. */
  fetchServerInviteLink(serverId: string): Promise<InviteLink | null>;
  /** Makes a new invite link; failures reach the caller. */
  createServerInviteLink(serverId: string, maxUses: number): Promise<InviteLink>;
  /** Invites a friend onto the server; failures reach the caller. */
  inviteFriendToServer(friendId: string, server: ServerRecord): Promise<void>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends InvitationsActions {}
}

/** What a server the refreshed list does not hold yet takes when its reply lacks it. */
interface JoinFallbacks {
  ownerId: string;
  /** Replaces the reply's rank. */
  myRole?: ServerRecord['myRole'];
}

export const createInvitationsSlice: SliceCreator<InvitationsActions> = (set, get, { api }) => {
  /**
   * After joining: the server as the refreshed list holds it, else as the reply describes it
   * (such a record is not added to the list); it becomes the active server either way.
   */
  async function enterJoinedServer(
    reply: WireServer | undefined,
    fallbacks: JoinFallbacks,
  ): Promise<ServerRecord> {
    const described = mapServer(reply);
    if (!reply || !described) throw new Error('the reply names no server');
    await get().refreshServers();
    const listed = get().servers.find(({ id }) => id === described.id);
    const server = listed ?? {
      ...described,
      ownerId: reply.ownerId || fallbacks.ownerId,
      ...(fallbacks.myRole && { myRole: fallbacks.myRole }),
    };
    get().setActiveServer(server.id);
    return server;
  }

  return {
    setServerInvites: (invites) => set((state) => changes(state, { serverInvites: invites })),

    async acceptServerInvite(invite) {
      try {
        const { server } = await api.acceptServerInvite(invite.id);
        const record = await enterJoinedServer(server, {
          ownerId: invite.from_id ?? '',
          myRole: 'member',
        });
        set((state) => ({
          serverInvites: state.serverInvites.filter(({ id }) => id !== invite.id),
        }));
        return record;
      } catch (error) {
        console.error('acceptServerInvite failed:', error);
        return undefined;
      }
    },

    async declineServerInvite(inviteId) {
      try {
        await api.declineServerInvite(inviteId);
        set((state) => ({
          serverInvites: state.serverInvites.filter(({ id }) => id !== inviteId),
        }));
      } catch (error) {
        console.error('declineServerInvite failed:', error);
      }
    },

    async joinServerByLink(code) {
      try {
        const { server } = await api.joinServerByLink(code);
        return await enterJoinedServer(server, { ownerId: '' });
      } catch (error) {
        console.error('joinServerByLink failed:', error);
        throw error;
      }
    },

    async fetchServerInviteLink(serverId) {
      try {
        const { link } = await api.getServerInviteLink(serverId);
        return link && typeof link.url === 'string' && link.url !== ''
          ? { url: link.url, maxUses: link.maxUses ?? 0 }
          : null;
      } catch (error) {
        console.error('getServerInviteLink failed:', error);
        return null;
      }
    },

    async createServerInviteLink(serverId, maxUses) {
      const { link, maxUses: granted } = await api.createServerInviteLink(serverId, { maxUses });
      if (typeof link !== 'string' || link === '') throw new Error('the reply holds no link');
      return { url: link, maxUses: granted ?? maxUses };
    },

    async inviteFriendToServer(friendId, server) {
      await api.inviteToServer(friendId, server);
    },
  };
};
