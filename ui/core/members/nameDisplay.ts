import type { MemberRecord } from '../store/records';

type NamedMember = Pick<MemberRecord, 'name' | 'serverNick'>;
type ColouredMember = Pick<MemberRecord, 'roleColor' | 'nickColor'>;

/** A member's name wherever a server's member is named: the server nickname, else the name. */
export function memberDisplayName(member: NamedMember): string {
  return member.serverNick || member.name;
}

/** A member's name colour: the role colour, else the own colour; none means the default. */
export function memberNameColor(member: ColouredMember): string | undefined {
  return member.roleColor || member.nickColor || undefined;
}
