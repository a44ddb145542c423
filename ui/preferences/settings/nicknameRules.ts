export const NICKNAME_MIN_LENGTH = 2;
export const NICKNAME_MAX_LENGTH = 24;
export const NICKNAME_LENGTH_ERROR = 'Ник должен быть от 2 до 24 символов';

/** What saving a typed nickname does: nothing, refuse it, or save the trimmed text. */
export type NicknameDecision =
  { kind: 'unchanged' } | { kind: 'invalid'; error: string } | { kind: 'save'; nickname: string };

export function decideNickname(typed: string, currentName: string): NicknameDecision {
  const nickname = typed.trim();
  if (nickname.length < NICKNAME_MIN_LENGTH || nickname.length > NICKNAME_MAX_LENGTH) {
    return { kind: 'invalid', error: NICKNAME_LENGTH_ERROR };
  }
  if (nickname === currentName) return { kind: 'unchanged' };
  return { kind: 'save', nickname };
}

/** The save button offers itself only for a typed text that differs from the current name. */
export function nicknameSavable(typed: string, currentName: string): boolean {
  const nickname = typed.trim();
  return nickname !== '' && nickname !== currentName;
}
