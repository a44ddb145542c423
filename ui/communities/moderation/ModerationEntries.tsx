import { useState } from 'react';
import { useAppStoreApi } from '../../core/store/storeContext';
import { MenuEntry, MenuSeparator } from '../../core/widgets/memberMenu/MenuEntry';
import type { ModeratedUser } from './moderationSlice';

type Sanction = { kind: 'timeout'; minutes: number } | { kind: 'ban'; hours: number };

const SANCTIONS: ReadonlyArray<{ label: string; sanction: Sanction; danger?: boolean }> = [
  { label: 'Тайм-аут 10 минут', sanction: { kind: 'timeout', minutes: 10 } },
  { label: 'Тайм-аут 1 час', sanction: { kind: 'timeout', minutes: 60 } },
  { label: 'Тайм-аут 1 день', sanction: { kind: 'timeout', minutes: 1440 } },
  { label: 'Забанить на 1 день', sanction: { kind: 'ban', hours: 24 }, danger: true },
  { label: 'Забанить навсегда', sanction: { kind: 'ban', hours: 0 }, danger: true },
];

/**
 * Time-outs and bans of the member menu. While one runs all five wait; the menu closes when
 * it is done.
 */
export function ModerationEntries({
  serverId,
  user,
  onClose,
}: {
  serverId: string;
  user: ModeratedUser;
  onClose(): void;
}) {
  const store = useAppStoreApi();
  const [busy, setBusy] = useState(false);

  const apply = async (sanction: Sanction) => {
    if (busy) return;
    setBusy(true);
    const { timeoutMember, banMember } = store.getState();
    await (sanction.kind === 'timeout'
      ? timeoutMember(serverId, user, sanction.minutes)
      : banMember(serverId, user, sanction.hours));
    onClose();
  };

  return (
    <>
      <MenuSeparator />
      {SANCTIONS.map(({ label, sanction, danger }) => (
        <MenuEntry
          key={label}
          danger={danger}
          disabled={busy}
          onChoose={() => void apply(sanction)}
        >
          {label}
        </MenuEntry>
      ))}
    </>
  );
}
