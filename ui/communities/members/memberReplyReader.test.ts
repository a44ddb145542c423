// @vitest-environment node
import type { Exchange } from '../../core/service/apiRequest';
import type { WireMember } from '../../core/service/api/wire';
import type { MemberReplyChange } from './memberReplyDiff';
import { createMemberReplyReader, WORKER_REPLY_BYTES } from './memberReplyReader';
import {
  createSequentialReader,
  exchangeMemberReply,
  type MemberReplyAnswer,
  type MemberReplyMessage,
} from './memberReplyExchange';

/** A worker that fetches and reads replies like the real one, or fails to start. */
class FakeWorker {
  static started = 0;
  static fails = false;
  static aborted: number[] = [];
  /** Reads are taken and never answered. */
  static holds = false;
  onmessage: ((event: { data: MemberReplyAnswer }) => void) | null = null;
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  private readonly read = createSequentialReader();

  constructor() {
    FakeWorker.started += 1;
  }

  postMessage(data: MemberReplyMessage) {
    if ('abort' in data) return void FakeWorker.aborted.push(data.id);
    if (FakeWorker.holds) return;
    if (FakeWorker.fails) {
      queueMicrotask(() => this.onerror?.({ message: 'blocked', preventDefault: () => {} }));
      return;
    }
    const { id, reply, url, init } = data;
    void exchangeMemberReply(this.read, reply, url, init, new AbortController().signal).then(
      (outcome) => this.onmessage?.({ data: { id, outcome } }),
    );
  }

  terminate() {}
}

beforeEach(() => {
  FakeWorker.started = 0;
  FakeWorker.fails = false;
  FakeWorker.aborted = [];
  FakeWorker.holds = false;
  vi.stubGlobal('Worker', FakeWorker);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const al: WireMember = { id: 'u1', nickname: 'Al' };
const bo: WireMember = { id: 'u2', nickname: 'Bo' };
/** Enough members for a reply past the worker's threshold. */
const crowd: WireMember[] = Array.from({ length: 1500 }, (_, i) => ({
  id: `m${i}`,
  nickname: `Участник ${i}`,
}));

/** Serves each load the next of these member lists, through the exchange it is given. */
function serving(...replies: WireMember[][]) {
  return (_serverId: string, exchange: Exchange): Promise<MemberReplyChange> => {
    const json = JSON.stringify({ members: replies.shift() });
    return exchange(
      `data:application/json,${encodeURIComponent(json)}`,
      {},
      new AbortController().signal,
    ).then((outcome) =>
      'value' in outcome
        ? (outcome.value as MemberReplyChange)
        : Promise.reject(new Error(outcome.text)),
    );
  };
}

const dnd = (member: WireMember | undefined): WireMember => ({ id: '', ...member, status: 'dnd' });

describe('the member reply reader', () => {
  it('reads a server on the main thread until a reply reaches the threshold, then in the worker', async () => {
    expect(new TextEncoder().encode(JSON.stringify({ members: crowd })).length).toBeGreaterThan(
      WORKER_REPLY_BYTES,
    );
    const read = createMemberReplyReader(
      serving([al, bo], crowd, [dnd(crowd[0]), ...crowd.slice(1)]),
    );
    const reply = { serverId: 's1', follows: true };

    const small = await read(reply);
    const first = await read(reply);
    const startedBeforeWorker = FakeWorker.started;
    const inWorker = await read(reply);

    expect(small.kind).toBe('list');
    expect(first.kind).toBe('list');
    expect(startedBeforeWorker).toBe(0);
    // The worker has no previous reply of its own for the server: the whole list.
    expect(inWorker.kind === 'list' && inWorker.members[0]).toMatchObject({
      id: 'm0',
      status: 'dnd',
    });
    expect(FakeWorker.started).toBe(1);
  });

  it('reads what changed in the worker once it holds the previous reply, and moves back for a small one', async () => {
    const read = createMemberReplyReader(
      serving(crowd, crowd, [...crowd.slice(0, -1), dnd(crowd.at(-1))], [al]),
    );
    const reply = { serverId: 's1', follows: true };
    await read(reply);
    await read(reply);

    const changed = await read(reply);
    const back = await read(reply);

    expect(changed).toMatchObject({ kind: 'members', changed: [{ index: crowd.length - 1 }] });
    expect(back).toMatchObject({ kind: 'list', members: [{ id: 'u1' }] });
  });

  it('makes the attempt itself when the worker fails, and every one after it', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    FakeWorker.fails = true;
    const read = createMemberReplyReader(serving(crowd, crowd, crowd));
    const reply = { serverId: 's1', follows: true };
    await read(reply);

    const fellBack = await read(reply);
    const after = await read(reply);

    expect(fellBack).toMatchObject({ kind: 'list', members: { length: 1500 } });
    expect(after.kind).toBe('same');
    expect(logged).toHaveBeenCalledWith(
      'member list: replies are read on the main thread:',
      'blocked',
    );
    expect(FakeWorker.started).toBe(1);
  });

  it('stops the worker fetching a reply the request path gave up on', async () => {
    const timeout = new AbortController();
    const first = serving(crowd);
    const read = createMemberReplyReader((serverId, exchange) => {
      if (FakeWorker.holds) {
        const pending = exchange('data:,', {}, timeout.signal);
        timeout.abort();
        return pending.then(() => ({ kind: 'same' }));
      }
      FakeWorker.holds = true;
      return first(serverId, exchange);
    });
    await read({ serverId: 's1', follows: false });

    await expect(read({ serverId: 's1', follows: false })).rejects.toThrow('aborted');
    expect(FakeWorker.aborted).toEqual([0]);
  });
});
