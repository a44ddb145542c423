import {
  createSequentialReader,
  type MemberReplyAnswer,
  type MemberReplyMessage,
} from './sequentialReplyReader';

// Reads the members replies the page passes on, in the order they come, and answers each with
// what it changed.
const read = createSequentialReader();
const answer = (message: MemberReplyAnswer) => self.postMessage(message);

self.onmessage = ({ data: { id, reply } }: MessageEvent<MemberReplyMessage>) => {
  read(reply).then(
    (change) => answer({ id, change }),
    (error: unknown) => answer({ id, error: String(error) }),
  );
};
