import { Pencil, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import type { MemberRecord, RoleRecord } from '../../core/store/records';
import { useAppStoreApi } from '../../core/store/storeContext';
import { IconAction, TabLoading } from '../settings/settingsWidgets';
import type { TabContext } from '../settings/tabContext';
import { DEFAULT_ROLE_COLOR, pickerStart } from './roleColors';
import { RoleDot } from './RoleEntries';
import './roles.css';

const NAME_LIMIT = 32;

/** The owner's custom roles: create, rename, recolour and delete them. */
export function RolesTab({ serverId, busy, ask, onCount }: TabContext) {
  const store = useAppStoreApi();
  const [roles, setRoles] = useState<RoleRecord[] | null>(null);
  const [members, setMembers] = useState<MemberRecord[]>([]);
  const [color, setColor] = useState(DEFAULT_ROLE_COLOR);
  const [name, setName] = useState('');
  const [editing, setEditing] = useState<RoleRecord | null>(null);

  const load = useCallback(() => {
    const { loadRoles, loadMembers } = store.getState();
    return Promise.all([loadRoles(serverId), loadMembers(serverId)]);
  }, [store, serverId]);
  const show = useCallback(
    ([loadedRoles, loadedMembers]: Awaited<ReturnType<typeof load>>) => {
      setRoles(loadedRoles ?? []);
      setMembers(loadedMembers ?? []);
      if (loadedRoles) onCount(loadedRoles.length);
    },
    [onCount],
  );
  const reload = async () => show(await load());

  useEffect(() => {
    let live = true;
    void load().then((lists) => {
      if (live) show(lists);
    });
    return () => {
      live = false;
    };
  }, [load, show]);

  const create = () =>
    busy.run(async () => {
      if (!name.trim()) return;
      if (await store.getState().createRole(serverId, name.trim(), color)) {
        setName('');
        await reload();
      }
    });

  const saveEdit = () =>
    busy.run(async () => {
      if (!editing) return;
      const changes = { name: editing.name, color: editing.color };
      if (await store.getState().updateRole(serverId, editing.id, changes)) {
        setEditing(null);
        await reload();
      }
    });

  const remove = async (role: RoleRecord) => {
    if (!(await ask(`Удалить роль «${role.name}»? Она будет снята со всех участников.`))) return;
    await busy.run(async () => {
      if (await store.getState().deleteRole(serverId, role.id)) await reload();
    });
  };

  const holders = (roleId: string) =>
    members.filter((member) => member.roles.some(({ id }) => id === roleId)).length;

  return (
    <div className="settings__panel">
      <span className="settings-label">Новая роль</span>
      <div className="appearance__row">
        <input
          type="color"
          title="Цвет роли"
          aria-label="Цвет роли"
          value={color}
          onChange={(event) => setColor(event.target.value)}
        />
        <input
          className="dialog__field"
          aria-label="Название роли"
          placeholder="Название роли..."
          maxLength={NAME_LIMIT}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') void create();
          }}
        />
        <button
          type="button"
          className="dialog__button dialog__button--primary"
          disabled={busy.busy || !name.trim()}
          onClick={() => void create()}
        >
          Создать
        </button>
      </div>
      <p className="settings__hint">
        Цвет роли автоматически окрашивает ник участника. Выдать роли можно в контекстном меню
        участника (правый клик по нику).
      </p>
      {roles === null && <TabLoading />}
      {roles?.length === 0 && (
        <p className="dialog__text">Ролей пока нет. Создайте первую роль выше.</p>
      )}
      <ul className="settings__list">
        {roles?.map((role) =>
          editing?.id === role.id ? (
            <li key={role.id} className="settings__row">
              <input
                type="color"
                aria-label="Цвет роли"
                value={pickerStart(editing.color)}
                onChange={(event) => setEditing({ ...editing, color: event.target.value })}
              />
              <input
                className="dialog__field"
                aria-label="Название роли"
                maxLength={NAME_LIMIT}
                value={editing.name}
                onChange={(event) => setEditing({ ...editing, name: event.target.value })}
                onKeyDown={(event) => {
                  if (event.key === 'Enter') void saveEdit();
                }}
              />
              <button
                type="button"
                className="dialog__button dialog__button--primary"
                disabled={busy.busy}
                onClick={() => void saveEdit()}
              >
                Готово
              </button>
            </li>
          ) : (
            <li key={role.id} className="settings__row">
              <RoleDot color={role.color} />
              <span className="settings__row-name" style={{ color: role.color || undefined }}>
                {role.name}
              </span>
              <span className="settings__hint">{holders(role.id)} участников</span>
              <span className="settings__row-actions">
                <IconAction label="Изменить" disabled={busy.busy} onClick={() => setEditing(role)}>
                  <Pencil size={16} />
                </IconAction>
                <IconAction
                  label="Удалить роль"
                  danger
                  disabled={busy.busy}
                  onClick={() => void remove(role)}
                >
                  <Trash2 size={16} />
                </IconAction>
              </span>
            </li>
          ),
        )}
      </ul>
    </div>
  );
}
