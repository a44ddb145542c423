import type { Language } from '../store/records';

/** The interface languages, in the order the language switch shows them. */
export const LANGUAGES: readonly { code: Language; label: string }[] = [
  { code: 'ru', label: 'Русский' },
  { code: 'en', label: 'English' },
];

/** Russian is the reference language: it has every key. */
const RU = {
  tagline: 'Защищённая связь с низкой задержкой.',
  login: 'Вход',
  register: 'Регистрация',
  nickname: 'Ник',
  email: 'Email',
  password: 'Пароль',
  nicknamePlaceholder: 'напр. Зорвель',
  emailPlaceholder: 'ivan@example.ru',
  signIn: 'Войти',
  createAccount: 'Создать аккаунт',
  authError: 'Ошибка авторизации',
  nicknameRequired: 'Ник обязателен',
  theme: 'Тема',
  language: 'Язык',
  dark: 'Тёмная',
  light: 'Светлая',
  online: 'в сети',
  dnd: 'не беспокоить',
  offline: 'не в сети',
  playing: 'Играет в',
  setStatus: 'Сменить статус',
  muteMic: 'Выключить микрофон',
  unmuteMic: 'Включить микрофон',
  deafen: 'Оглушить (выключить звук)',
  undeafen: 'Включить звук',
  leaveCall: 'Завершить разговор',
  volume: 'Громкость',
};

export type UiTextKey = keyof typeof RU;

/** Texts by language; a language other than Russian may leave keys out. */
export type TextCatalogue = { ru: Record<UiTextKey, string> } & Record<
  Language,
  Partial<Record<UiTextKey, string>>
>;

export const TEXT_CATALOGUE: TextCatalogue = {
  ru: RU,
  en: {
    tagline: 'Encrypted, low-latency communication.',
    login: 'Log in',
    register: 'Register',
    nickname: 'Nickname',
    email: 'Email',
    password: 'Password',
    nicknamePlaceholder: 'e.g. Maverick',
    emailPlaceholder: 'alex@example.com',
    signIn: 'Sign In',
    createAccount: 'Create Account',
    authError: 'Authentication error',
    nicknameRequired: 'Nickname is required',
    theme: 'Theme',
    language: 'Language',
    dark: 'Dark',
    light: 'Light',
    online: 'Online',
    dnd: 'Do Not Disturb',
    offline: 'Offline',
    playing: 'Playing',
    setStatus: 'Set status',
    muteMic: 'Mute microphone',
    unmuteMic: 'Unmute microphone',
    deafen: 'Deafen',
    undeafen: 'Undeafen',
    leaveCall: 'Leave call',
    volume: 'Volume',
  },
};
