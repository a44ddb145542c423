import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { userRankOn } from '../../core/members/ranks';
import type { RoleRecord } from '../../core/store/records';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState } from '../../core/store/storeContext';
import { MenuEntry } from '../../core/widgets/memberMenu/MenuEntry';
import {
  ServerMenuSectionsContext,
  type ServerMenuSectionsProps,
} from '../../core/widgets/memberMenu/serverSections';
import { ModerationEntries } from '../moderation/ModerationEntries';
import { AppearanceDialog } from '../roles/AppearanceDialog';
import { RoleEntries } from '../roles/RoleEntries';

const NO_ROLES: RoleRecord[] = [];

type OpenAppearance = (serverId: string) => void;

/**
 * Gives every member menu opened on a server its server entries, and shows the appearance
 * dialog those entries open (the menu itself closes when an entry is chosen).
 */
export function ServerMemberMenuProvider({ children }: { children: ReactNode }) {
  const [appearanceFor, setAppearanceFor] = useState<string | null>(null);
  const sections = useMemo(
    () => (props: ServerMenuSectionsProps) => (
      <ServerMemberMenuSections {...props} onAppearance={setAppearanceFor} />
    ),
    [],
  );
  const closeAppearance = useCallback(() => setAppearanceFor(null), []);
  return (
    <ServerMenuSectionsContext.Provider value={sections}>
      {children}
      {appearanceFor && <AppearanceDialog serverId={appearanceFor} onClose={closeAppearance} />}
    </ServerMenuSectionsContext.Provider>
  );
}

/**
 * On oneself, the own appearance on the server; on someone else, time-outs and bans where the
 * place allows moderation, then the owner's custom roles. Nobody moderates the owner.
 */
export function ServerMemberMenuSections({
  user,
  isSelf,
  server,
  onClose,
  onAppearance,
}: ServerMenuSectionsProps & { onAppearance: OpenAppearance }) {
  const userId = useAppState((state) => state.currentUser?.id);
  const isOwner = useAppState((state) => {
    const record = state.servers.find(({ id }) => id === server.id);
    return record !== undefined && userRankOn(record, userId) === 'owner';
  });
  const roles = useAppState((state) => ownEntry(state.serverRoles, server.id) ?? NO_ROLES);
  const target = useAppState((state) =>
    ownEntry(state.serverMembers, server.id)?.find(({ id }) => id === user.id),
  );
  const heldIds = useMemo(() => target?.roles.map(({ id }) => id) ?? [], [target]);

  if (isSelf) {
    return (
      <MenuEntry
        hint="Оформление, видимое участникам"
        onChoose={() => {
          onClose();
          onAppearance(server.id);
        }}
      >
        Ник и цвет на сервере
      </MenuEntry>
    );
  }
  if (server.targetRank === 'owner') return null;
  return (
    <>
      {server.moderation && (
        <ModerationEntries serverId={server.id} user={user} onClose={onClose} />
      )}
      {isOwner && roles.length > 0 && (
        <RoleEntries
          serverId={server.id}
          userId={user.id}
          roles={roles}
          heldIds={heldIds}
          onClose={onClose}
        />
      )}
    </>
  );
}
