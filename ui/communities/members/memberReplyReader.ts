import type { MemberReplyChange } from './memberReplyDiff';
import {
  createSequentialReader,
  type MemberReply,
  type MemberReplyAnswer,
  type MemberReplyMessage,
  type MemberReplyReader,
} from './sequentialReplyReader';

/**
 * Reads the replies in a worker, started on the first one, so that a large server's reload
 * leaves the main thread free: the page only passes the unread body on. Where no worker can
 * run (tests, or one that failed to start) they are read right here.
 */
export function createMemberReplyReader(): MemberReplyReader {
  let readHere: MemberReplyReader | undefined;
  const here = (reply: MemberReply) => (readHere ??= createSequentialReader())(reply);
  if (typeof Worker === 'undefined') return here;

  const waiting = new Map<
    number,
    { reply: MemberReply; answer(change: Promise<MemberReplyChange>): void }
  >();
  let nextId = 0;
  let worker: Worker | undefined;
  let failed = false;

  const start = () => {
    const started = new Worker(new URL('./memberReply.worker.ts', import.meta.url), {
      type: 'module',
    });
    started.onmessage = ({ data }: MessageEvent<MemberReplyAnswer>) => {
      waiting
        .get(data.id)
        ?.answer(
          'change' in data ? Promise.resolve(data.change) : Promise.reject(new Error(data.error)),
        );
      waiting.delete(data.id);
    };
    started.onerror = (event) => {
      event.preventDefault();
      console.error('member list: replies are read on the main thread:', event.message);
      failed = true;
      started.terminate();
      for (const { reply, answer } of waiting.values()) answer(here(reply));
      waiting.clear();
    };
    return started;
  };

  return (reply) => {
    if (failed) return here(reply);
    worker ??= start();
    const id = nextId++;
    const sent = worker;
    return new Promise((answer) => {
      waiting.set(id, { reply, answer });
      sent.postMessage({ id, reply } satisfies MemberReplyMessage);
    });
  };
}
