import { jsonList } from '../../core/json';
import type { WireBan, WireLogEntry } from '../../core/service/api/wire';
import type { MemberRecord, ServerRank } from '../../core/store/records';
import { callService } from '../../core/store/serviceCall';
import type { SliceCreator } from '../../core/store/slice';
import { mapMember } from '../../core/service/api/wireMapping';
import { mapWireList } from '../../core/service/api/wireFields';

/** A member acted on, named as the place that acts shows them. */
export interface ModeratedUser {
  id: string;
  name: string;
}

/**
 * Moderation through the service. Each action tells the user how it went and resolves to
 * whether it worked; the loads resolve to the list, or to null after a failure. The lists of
 * the settings tabs are their own: only the menu's actions reload the stored members.
 */
export interface ModerationActions {
  /** Times a member out from the member menu, then reloads the server's members. */
  timeoutMember(serverId: string, user: ModeratedUser, minutes: number): Promise<boolean>;
  /** Bans a member from the member menu (0 hours = for ever), then reloads the members. */
  banMember(serverId: string, user: ModeratedUser, hours: number): Promise<boolean>;
  /** Times a member out from the members tab, which updates its own list. */
  timeoutListedMember(serverId: string, user: ModeratedUser, minutes: number): Promise<boolean>;
  liftTimeout(serverId: string, user: ModeratedUser): Promise<boolean>;
  setMemberRank(serverId: string, userId: string, rank: ServerRank): Promise<boolean>;
  kickMember(serverId: string, userId: string): Promise<boolean>;
  unbanMember(serverId: string, user: ModeratedUser): Promise<boolean>;
  loadMembers(serverId: string): Promise<MemberRecord[] | null>;
  loadBans(serverId: string): Promise<WireBan[] | null>;
  loadServerLog(serverId: string): Promise<WireLogEntry[] | null>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ModerationActions {}
}

export function timeoutText(name: string, minutes: number): string {
  return `${name} в тайм-ауте на ${minutes} мин.`;
}

export function banText(name: string, hours: number): string {
  return hours > 0 ? `${name} забанен на ${hours} ч.` : `${name} забанен навсегда`;
}

export const createModerationSlice: SliceCreator<ModerationActions> = (_set, get, { api }) => {
  const succeeded = (text: string) => get().pushToast({ text, type: 'success' });

  const timeout = async (serverId: string, user: ModeratedUser, minutes: number) => {
    const done = await callService(
      get,
      'timeoutMember',
      () => api.timeoutMember(serverId, user.id, minutes),
      'Не удалось выдать тайм-аут',
    );
    if (done) succeeded(timeoutText(user.name, minutes));
    return done !== null;
  };

  return {
    async timeoutMember(serverId, user, minutes) {
      const done = await timeout(serverId, user, minutes);
      if (done) await get().refreshServerMembers(serverId);
      return done;
    },

    async banMember(serverId, user, hours) {
      const done = await callService(
        get,
        'banMember',
        () => api.banMember(serverId, user.id, { hours }),
        'Не удалось забанить',
      );
      if (!done) return false;
      succeeded(banText(user.name, hours));
      await get().refreshServerMembers(serverId);
      return true;
    },

    timeoutListedMember: timeout,

    async liftTimeout(serverId, user) {
      const done = await callService(
        get,
        'untimeoutMember',
        () => api.untimeoutMember(serverId, user.id),
        'Не удалось снять тайм-аут',
      );
      if (done) succeeded(`Тайм-аут снят с ${user.name}`);
      return done !== null;
    },

    async setMemberRank(serverId, userId, rank) {
      const done = await callService(
        get,
        'setMemberRole',
        () => api.setMemberRole(serverId, userId, rank),
        'Не удалось изменить роль',
      );
      return done !== null;
    },

    async kickMember(serverId, userId) {
      const done = await callService(
        get,
        'kickMember',
        () => api.kickMember(serverId, userId),
        'Не удалось исключить участника',
      );
      return done !== null;
    },

    async unbanMember(serverId, user) {
      const done = await callService(
        get,
        'unbanMember',
        () => api.unbanMember(serverId, user.id),
        'Не удалось разбанить',
      );
      if (done) succeeded(`${user.name} разбанен(а)`);
      return done !== null;
    },

    async loadMembers(serverId) {
      const done = await callService(
        get,
        'getServerMembers',
        () => api.getServerMembers(serverId),
        'Не удалось загрузить участников',
      );
      return done && mapWireList(done.reply.members, mapMember);
    },

    async loadBans(serverId) {
      const done = await callService(
        get,
        'getServerBans',
        () => api.getServerBans(serverId),
        'Не удалось загрузить список банов',
      );
      return done && jsonList(done.reply.bans);
    },

    async loadServerLog(serverId) {
      const done = await callService(
        get,
        'getServerLog',
        () => api.getServerLog(serverId),
        'Не удалось загрузить журнал',
      );
      return done && jsonList(done.reply.log);
    },
  };
};
