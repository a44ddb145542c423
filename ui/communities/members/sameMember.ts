import type { MemberRecord, RoleRecord } from '../../core/store/records';

function sameRoles(a: readonly RoleRecord[], b: readonly RoleRecord[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) {
    const role = a[i];
    const other = b[i];
    if (role?.id !== other?.id || role?.name !== other?.name || role?.color !== other?.color) {
      return false;
    }
  }
  return true;
}

/** Every field of a member record but its roles; the type makes a new field be listed here too. */
const PLAIN_FIELDS = Object.keys({
  id: true,
  name: true,
  serverNick: true,
  nickColor: true,
  roleColor: true,
  avatar: true,
  avatarFrame: true,
  role: true,
  online: true,
  status: true,
  activity: true,
  customStatus: true,
  timeoutUntil: true,
} satisfies Record<Exclude<keyof MemberRecord, 'roles'>, true>) as (keyof MemberRecord)[];

/**
 * Field by field, but for the one `ignored` if given; this runs for every member of a large
 * server on each reload that changed.
 */
export function sameMember(
  a: MemberRecord,
  b: MemberRecord,
  ignored?: Exclude<keyof MemberRecord, 'roles'>,
): boolean {
  if (a === b) return true;
  for (const field of PLAIN_FIELDS) {
    if (field !== ignored && !Object.is(a[field], b[field])) return false;
  }
  return sameRoles(a.roles, b.roles);
}
