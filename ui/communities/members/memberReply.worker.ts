import {
  createSequentialReader,
  exchangeMemberReply,
  type MemberReplyAnswer,
  type MemberReplyMessage,
} from './memberReplyExchange';

// Fetches and reads the members replies the page asks for, in the order they come, and answers
// each with what it changed; the page stops one at its time-out.
const read = createSequentialReader();
const fetching = new Map<number, AbortController>();
const answer = (message: MemberReplyAnswer) => self.postMessage(message);

self.onmessage = ({ data }: MessageEvent<MemberReplyMessage>) => {
  if ('abort' in data) {
    fetching.get(data.id)?.abort();
    fetching.delete(data.id);
    return;
  }
  const { id, reply, url, init } = data;
  const controller = new AbortController();
  fetching.set(id, controller);
  exchangeMemberReply(read, reply, url, init, controller.signal)
    .then(
      (outcome) => answer({ id, outcome }),
      (error: unknown) => answer({ id, error: String(error) }),
    )
    .finally(() => fetching.delete(id));
};
