import type { ExchangeOutcome } from '../../core/service/apiRequest';
import {
  createMemberReplyDiff,
  type MemberReplyChange,
  type MemberReplyRequest,
} from './memberReplyDiff';

/** Reads one members reply's bytes into what it changed; replies are answered in the order given. */
export type SequentialReader = (request: MemberReplyRequest) => Promise<MemberReplyChange>;

/** Which server a members reply is for, and whether the list shown is its previous reply's. */
export type MemberReplyOf = Omit<MemberReplyRequest, 'body'>;

/** A members exchange's outcome: a success is read into its change and its size in bytes. */
export type MemberReplyOutcome =
  | Extract<ExchangeOutcome, { text: string }>
  | { status: number; value: MemberReplyChange; size: number };

/** Messages to the worker: fetch and read one reply, or stop fetching it. */
export type MemberReplyMessage =
  | { id: number; reply: MemberReplyOf; url: string; init: RequestInit }
  | { id: number; abort: true };

/** The worker's answer to one reply, matched by id: its outcome, or why it was not reached. */
export type MemberReplyAnswer =
  { id: number; outcome: MemberReplyOutcome } | { id: number; error: string };

/**
 * Reads replies one after another, in the order given, with one record of the previous ones:
 * the worker's side, and the page's own for small replies or where no worker runs.
 */
export function createSequentialReader(): SequentialReader {
  const read = createMemberReplyDiff();
  let last: Promise<unknown> = Promise.resolve();
  return (request) => {
    const change = last.then(() => read(request));
    last = change.catch(() => undefined);
    return change;
  };
}

/**
 * One members exchange: fetches the reply and reads a success's bytes with `read`; a refusal
 * is handed back as its text.
 */
export async function exchangeMemberReply(
  read: SequentialReader,
  reply: MemberReplyOf,
  url: string,
  init: RequestInit,
  signal: AbortSignal,
): Promise<MemberReplyOutcome> {
  const response = await fetch(url, { ...init, signal });
  if (!response.ok) return { status: response.status, text: await response.text() };
  const body = await response.arrayBuffer();
  return { status: response.status, value: await read({ ...reply, body }), size: body.byteLength };
}
