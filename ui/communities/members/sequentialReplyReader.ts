import {
  createMemberReplyDiff,
  type MemberReplyChange,
  type MemberReplyRequest,
} from './memberReplyDiff';

/** A members reply as the request path hands it over: its body unread. */
export type MemberReply = Omit<MemberReplyRequest, 'body'> & { body: Blob | null };

/** Reads one members reply into what it changed; replies are answered in the order given. */
export type MemberReplyReader = (reply: MemberReply) => Promise<MemberReplyChange>;

/** One reply sent to the worker and its answer, matched by id. */
export interface MemberReplyMessage {
  id: number;
  reply: MemberReply;
}
export type MemberReplyAnswer =
  { id: number; change: MemberReplyChange } | { id: number; error: string };

/**
 * Reads replies one after another, in the order given, with one record of the previous ones:
 * the worker's side, and the page's own where no worker runs.
 */
export function createSequentialReader(): MemberReplyReader {
  const read = createMemberReplyDiff();
  let last: Promise<unknown> = Promise.resolve();
  return (reply) => {
    const change = last.then(async () =>
      read({ ...reply, body: reply.body && (await reply.body.arrayBuffer()) }),
    );
    last = change.catch(() => undefined);
    return change;
  };
}
