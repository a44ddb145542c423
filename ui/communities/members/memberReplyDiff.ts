import { parseJsonObject } from '../../core/json';
import { mapWireList } from '../../core/service/api/wireFields';
import { mapMember } from '../../core/service/api/wireMapping';
import type { MemberRecord } from '../../core/store/records';
import { sameMember } from './sameMember';

/** One members reply of a server, as its bytes came from the service. */
export interface MemberReplyRequest {
  serverId: string;
  /** The reply's bytes. */
  body: ArrayBuffer;
  /**
   * Whether the list shown now is the one the previous reply for this server produced; when
   * not, the whole list is sent back whatever changed.
   */
  follows: boolean;
}

/** A member's new record and its place in the list. */
export interface ChangedMember {
  index: number;
  member: MemberRecord;
}

/** What a reply changes in the list the previous reply produced. */
export type MemberReplyChange =
  /** Nothing. */
  | { kind: 'same' }
  /** The same members in the same order, these with new records. */
  | { kind: 'members'; changed: ChangedMember[] }
  /** The whole list: members joined, left or moved, or the previous list is not the one shown. */
  | { kind: 'list'; members: MemberRecord[] };

function sameBytes(a: ArrayBuffer, b: ArrayBuffer): boolean {
  if (a.byteLength !== b.byteLength) return false;
  const left = new Uint8Array(a);
  const right = new Uint8Array(b);
  for (let i = 0; i < left.length; i += 1) if (left[i] !== right[i]) return false;
  return true;
}

function sameIds(a: readonly MemberRecord[], b: readonly MemberRecord[]): boolean {
  return a.length === b.length && a.every((member, index) => member.id === b[index]?.id);
}

/**
 * Reads members replies, server by server, into what changed since the previous reply. A reply
 * whose bytes equal the previous one is not even decoded, so a reload that changes nothing
 * costs a byte comparison. Meant to run in a worker, where the decoding, parsing and comparing
 * of a large server's list stay off the page's main thread.
 */
export function createMemberReplyDiff() {
  const previous = new Map<string, { body: ArrayBuffer; members: MemberRecord[] }>();
  const decoder = new TextDecoder();

  return ({ serverId, body, follows }: MemberReplyRequest): MemberReplyChange => {
    const before = previous.get(serverId);
    if (follows && before && sameBytes(before.body, body)) return { kind: 'same' };
    const { members: wire } = parseJsonObject(decoder.decode(body));
    const members = mapWireList(wire, mapMember);
    previous.set(serverId, { body, members });
    if (!follows || !before || !sameIds(before.members, members)) return { kind: 'list', members };
    const changed: ChangedMember[] = [];
    members.forEach((member, index) => {
      const known = before.members[index];
      if (!known || !sameMember(member, known)) changed.push({ index, member });
    });
    return changed.length === 0 ? { kind: 'same' } : { kind: 'members', changed };
  };
}
