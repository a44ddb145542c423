import {
  createMemberReplyDiff,
  type MemberReplyChange,
  type MemberReplyRequest,
} from './memberReplyDiff';

/** Reads one members reply into what it changed; replies are answered in the order given. */
export type MemberReplyReader = (request: MemberReplyRequest) => Promise<MemberReplyChange>;

/** One request to the worker and its answer, matched by id. */
export interface MemberReplyMessage {
  id: number;
  request: MemberReplyRequest;
}
interface MemberReplyAnswer {
  id: number;
  change: MemberReplyChange;
}

/**
 * Reads the replies in a worker, started on the first one, so that a large server's reload
 * leaves the main thread free; where no worker can run (tests, or one that failed to start)
 * they are read right here. A request is copied to the worker, not moved, so that one still
 * waiting when the worker fails is read here instead.
 */
export function createMemberReplyReader(): MemberReplyReader {
  let readHere: ((request: MemberReplyRequest) => MemberReplyChange) | undefined;
  const here = (request: MemberReplyRequest) => (readHere ??= createMemberReplyDiff())(request);
  if (typeof Worker === 'undefined') return (request) => Promise.resolve(here(request));

  const waiting = new Map<
    number,
    { request: MemberReplyRequest; answer(change: MemberReplyChange): void }
  >();
  let nextId = 0;
  let worker: Worker | undefined;
  let failed = false;

  const start = () => {
    const started = new Worker(new URL('./memberReply.worker.ts', import.meta.url), {
      type: 'module',
    });
    started.onmessage = ({ data: { id, change } }: MessageEvent<MemberReplyAnswer>) => {
      waiting.get(id)?.answer(change);
      waiting.delete(id);
    };
    started.onerror = (event) => {
      event.preventDefault();
      console.error('member list: replies are read on the main thread:', event.message);
      failed = true;
      started.terminate();
      for (const { request, answer } of waiting.values()) answer(here(request));
      waiting.clear();
    };
    return started;
  };

  return (request) => {
    if (failed) return Promise.resolve(here(request));
    worker ??= start();
    const id = nextId++;
    const sent = worker;
    return new Promise((answer) => {
      waiting.set(id, { request, answer });
      sent.postMessage({ id, request } satisfies MemberReplyMessage);
    });
  };
}
