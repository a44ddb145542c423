import type { RoleRecord } from '../../core/store/records';
import { useAppStoreApi } from '../../core/store/storeContext';
import { MenuEntry, MenuHeading } from '../../core/widgets/memberMenu/MenuEntry';
import { roleDotColor } from './roleColors';
import './roles.css';

/** The member's role ids after choosing one role: taken off when held, else added last. */
export function toggledRoleIds(held: readonly string[], roleId: string): string[] {
  return held.includes(roleId) ? held.filter((id) => id !== roleId) : [...held, roleId];
}

/** "Роли участника" of the member menu: every custom role, ticked when the member holds it. */
export function RoleEntries({
  serverId,
  userId,
  roles,
  heldIds,
  onClose,
}: {
  serverId: string;
  userId: string;
  roles: RoleRecord[];
  heldIds: string[];
  onClose(): void;
}) {
  const store = useAppStoreApi();
  const choose = (roleId: string) => {
    onClose();
    void store.getState().assignMemberRoles(serverId, userId, toggledRoleIds(heldIds, roleId));
  };
  return (
    <>
      <MenuHeading>Роли участника</MenuHeading>
      {roles.map((role) => (
        <MenuEntry
          key={role.id}
          checked={heldIds.includes(role.id)}
          leading={<RoleDot color={role.color} />}
          onChoose={() => choose(role.id)}
        >
          {role.name}
        </MenuEntry>
      ))}
    </>
  );
}

export function RoleDot({ color }: { color: string }) {
  return (
    <span className="role-dot" style={{ background: roleDotColor(color) }} aria-hidden="true" />
  );
}
