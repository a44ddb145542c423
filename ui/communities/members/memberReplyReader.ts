import type { Exchange } from '../../core/service/apiRequest';
import type { MemberReplyChange } from './memberReplyDiff';
import {
  createSequentialReader,
  exchangeMemberReply,
  type MemberReplyAnswer,
  type MemberReplyMessage,
  type MemberReplyOf,
  type MemberReplyOutcome,
} from './memberReplyExchange';

/**
 * A server whose last reply had at least this many bytes (about 110 members) has its next ones
 * fetched and read in the worker. Read on the main thread, a reply costs it about 0.03 ms per
 * KiB on a quiet machine (a 1000-member reply of 290 KB: 10 ms unchanged, 17 ms with a change,
 * on a loaded one), so a smaller one costs about a millisecond: less than the worker's 2-3 MB
 * are worth.
 */
export const WORKER_REPLY_BYTES = 32 * 1024;

/** Loads a server's members through the request path, each attempt made by `exchange`. */
export type MembersLoad = (serverId: string, exchange: Exchange) => Promise<MemberReplyChange>;

/** Loads a server's members reply and reads it into what changed since its previous one. */
export type MemberReplyReader = (reply: MemberReplyOf) => Promise<MemberReplyChange>;

/**
 * Reads the members replies of large servers in a worker, started on the first one, so that a
 * large server's reload leaves the main thread free: the worker makes the request's exchange
 * itself (the request path still chooses the node, sends the token and keeps the time-out),
 * and the page only gets what changed. A server's first reply, small ones, and every reply
 * where no worker can run (tests, or one that failed to start) are read right here. A server
 * whose replies move between the two is sent its list whole once.
 */
export function createMemberReplyReader(load: MembersLoad): MemberReplyReader {
  const readHere = createSequentialReader();
  /** Each server's last reply: its size in bytes and where it was read. */
  const last = new Map<string, { size: number; readIn: 'here' | 'worker' }>();
  const noted = (serverId: string, readIn: 'here' | 'worker', outcome: MemberReplyOutcome) => {
    if ('size' in outcome) last.set(serverId, { size: outcome.size, readIn });
    return outcome;
  };
  const here =
    (reply: MemberReplyOf): Exchange =>
    async (url, init, signal) =>
      noted(reply.serverId, 'here', await exchangeMemberReply(readHere, reply, url, init, signal));

  let worker: Worker | undefined;
  let failed = typeof Worker === 'undefined';
  let nextId = 0;
  const waiting = new Map<number, { fallBack(): void; settle(answer: MemberReplyAnswer): void }>();

  const start = () => {
    const started = new Worker(new URL('./memberReply.worker.ts', import.meta.url), {
      type: 'module',
    });
    started.onmessage = ({ data }: MessageEvent<MemberReplyAnswer>) => {
      waiting.get(data.id)?.settle(data);
      waiting.delete(data.id);
    };
    started.onerror = (event) => {
      event.preventDefault();
      console.error('member list: replies are read on the main thread:', event.message);
      failed = true;
      started.terminate();
      for (const { fallBack } of waiting.values()) fallBack();
      waiting.clear();
    };
    return started;
  };

  const inWorker =
    (reply: MemberReplyOf): Exchange =>
    (url, init, signal) =>
      new Promise((resolve, reject) => {
        const sent = (worker ??= start());
        const id = nextId++;
        const stop = () => {
          waiting.delete(id);
          sent.postMessage({ id, abort: true } satisfies MemberReplyMessage);
          reject(new Error('aborted'));
        };
        signal.addEventListener('abort', stop, { once: true });
        waiting.set(id, {
          // The worker failed before answering: the same attempt is made here, whole.
          fallBack: () => resolve(here({ ...reply, follows: false })(url, init, signal)),
          settle: (answer) => {
            signal.removeEventListener('abort', stop);
            if ('error' in answer) reject(new Error(answer.error));
            else resolve(noted(reply.serverId, 'worker', answer.outcome));
          },
        });
        sent.postMessage({ id, reply, url, init } satisfies MemberReplyMessage);
      });

  return ({ serverId, follows }) => {
    const previous = last.get(serverId);
    const readIn = !failed && previous && previous.size >= WORKER_REPLY_BYTES ? 'worker' : 'here';
    const reply = { serverId, follows: follows && previous?.readIn === readIn };
    return load(serverId, readIn === 'worker' ? inWorker(reply) : here(reply));
  };
}
