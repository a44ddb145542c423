/**
 * How the messages of a chat panel leave the client: each function says whether it went out.
 * Every host sends; only some let the user edit and delete (a voice channel's side chat does not).
 */
export interface ChatHost {
  send(text: string, replyTo?: string): boolean;
  edit?(messageId: string, newText: string): boolean;
  remove?(messageId: string): boolean;
}
