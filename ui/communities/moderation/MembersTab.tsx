import { Clock, Shield, ShieldOff, UserX } from 'lucide-react';
import { useCallback, useState } from 'react';
import { rankAtLeast } from '../../core/members/ranks';
import type { MemberRecord, ServerRank } from '../../core/store/records';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { Spinner } from '../../core/widgets/Spinner';
import { IconAction } from '../settings/settingsWidgets';
import type { TabContext } from '../settings/tabContext';
import { useTabList } from '../settings/useTabList';

const TIMEOUT_MINUTES = 10;

const RANK_BADGES: Record<string, string> = { owner: 'Владелец', moderator: 'Модератор' };

/** May the user time out or kick this member from the members tab? */
export function mayDiscipline(myRank: ServerRank, target: MemberRecord): boolean {
  if (target.role === 'owner') return false;
  return myRank === 'owner' || target.role !== 'moderator';
}

/** Every member with their rank and time-out; moderators and the owner act on them here. */
export function MembersTab({ serverId, rank, busy, ask, onCount }: TabContext) {
  const store = useAppStoreApi();
  const userId = useAppState((state) => state.currentUser?.id);
  const load = useCallback(() => store.getState().loadMembers(serverId), [store, serverId]);
  const [members, setMembers] = useTabList(load, onCount);
  // Time-outs are judged against the time the tab opened.
  const [now] = useState(Date.now);

  if (members === null) {
    return (
      <div className="settings__loading">
        <Spinner />
        <span>Загрузка участников...</span>
      </div>
    );
  }
  if (members.length === 0) return <p className="dialog__text">Участников пока нет</p>;

  const change = (id: string, update: (member: MemberRecord) => MemberRecord | null) =>
    setMembers((current) =>
      (current ?? []).flatMap((member) => {
        if (member.id !== id) return [member];
        const updated = update(member);
        return updated ? [updated] : [];
      }),
    );

  const setRank = (member: MemberRecord, role: ServerRank) =>
    busy.run(async () => {
      if (await store.getState().setMemberRank(serverId, member.id, role)) {
        change(member.id, (entry) => ({ ...entry, role }));
      }
    });

  const toggleTimeout = (member: MemberRecord, timedOut: boolean) =>
    busy.run(async () => {
      const user = { id: member.id, name: member.name };
      if (timedOut) {
        if (await store.getState().liftTimeout(serverId, user)) {
          change(member.id, (entry) => ({ ...entry, timeoutUntil: 0 }));
        }
      } else if (await store.getState().timeoutListedMember(serverId, user, TIMEOUT_MINUTES)) {
        const until = Date.now() + TIMEOUT_MINUTES * 60_000;
        change(member.id, (entry) => ({ ...entry, timeoutUntil: until }));
      }
    });

  const kick = async (member: MemberRecord) => {
    if (!(await ask(`Выгнать ${member.name} с сервера?`))) return;
    await busy.run(async () => {
      if (await store.getState().kickMember(serverId, member.id)) change(member.id, () => null);
    });
  };

  const moderates = rankAtLeast(rank, 'moderator');
  return (
    <ul className="settings__list">
      {members.map((member) => {
        const timedOut = member.timeoutUntil > now;
        const own = member.id === userId;
        return (
          <li key={member.id} className="settings__row">
            <Avatar
              src={member.avatar ?? ''}
              name={member.name}
              size={36}
              frame={member.avatarFrame}
            />
            <span className="settings__row-name">
              {member.name}
              {own && ' (вы)'}
            </span>
            {timedOut && <span className="settings__badge settings__badge--warn">Тайм-аут</span>}
            <span className="settings__badge">{RANK_BADGES[member.role ?? ''] ?? 'Участник'}</span>
            {moderates && !own && (
              <span className="settings__row-actions">
                {rank === 'owner' && member.role === 'moderator' && (
                  <IconAction
                    label="Снять модератора"
                    disabled={busy.busy}
                    onClick={() => void setRank(member, 'member')}
                  >
                    <ShieldOff size={16} />
                  </IconAction>
                )}
                {rank === 'owner' && member.role === 'member' && (
                  <button
                    type="button"
                    className="dialog__button"
                    title="Сделать модератором"
                    disabled={busy.busy}
                    onClick={() => void setRank(member, 'moderator')}
                  >
                    <Shield size={14} aria-hidden="true" />
                    Модератор
                  </button>
                )}
                {mayDiscipline(rank, member) && (
                  <>
                    <IconAction
                      label={timedOut ? 'Снять тайм-аут' : 'Тайм-аут 10 минут'}
                      disabled={busy.busy}
                      onClick={() => void toggleTimeout(member, timedOut)}
                    >
                      <Clock size={16} />
                    </IconAction>
                    <IconAction
                      label="Выгнать"
                      danger
                      disabled={busy.busy}
                      onClick={() => void kick(member)}
                    >
                      <UserX size={16} />
                    </IconAction>
                  </>
                )}
              </span>
            )}
          </li>
        );
      })}
    </ul>
  );
}
