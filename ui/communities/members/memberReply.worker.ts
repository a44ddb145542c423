import { createMemberReplyDiff } from './memberReplyDiff';
import type { MemberReplyMessage } from './memberReplyReader';

// Reads the members replies the page hands over, in the order they come, and answers each with
// what it changed.
const readReply = createMemberReplyDiff();

self.onmessage = ({ data: { id, request } }: MessageEvent<MemberReplyMessage>) => {
  self.postMessage({ id, change: readReply(request) });
};
