/** Commands the desktop host answers, with their argument objects and results. */
export interface HostCommands {
  greet: { args: { name: string }; result: string };
  show_main_window: { args: undefined; result: null };
  set_close_behavior: { args: { behavior: string }; result: null };
  get_startup_invite: { args: undefined; result: string | null };
  notify_chat: {
    args: { title: string; body: string; channelId: string; avatar: string };
    result: null;
  };
  detect_foreground_game: { args: undefined; result: string | null };
  fix_desktop_shortcut_icon: { args: undefined; result: boolean };
  get_app_version: { args: undefined; result: string };
  write_clipboard_text: { args: { text: string }; result: null };
  open_external_link: { args: { url: string }; result: null };
  get_sign_in_token: { args: undefined; result: string | null };
  /** An empty token removes the stored one. */
  set_sign_in_token: { args: { token: string }; result: null };
  /** The newer release the update manifest offers, or null; rejects when the check fails. */
  check_for_update: { args: undefined; result: HostUpdateRelease | null };
  /** Downloads, verifies and installs the release the last check offered. */
  install_update: { args: { version: string }; result: null };
  restart_app: { args: undefined; result: null };
}

export interface HostUpdateRelease {
  version: string;
  notes: string;
  pub_date: string;
}

/** Progress of `install_update`'s download, in this order. */
export type HostUpdateDownload =
  | { event: 'Started'; contentLength?: number }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

export type HostCommand = keyof HostCommands;

/** The argument list of a command: nothing for commands without arguments. */
export type HostCommandArgs<C extends HostCommand> = HostCommands[C]['args'] extends undefined
  ? []
  : [HostCommands[C]['args']];

/** Events the host sends to the page, with their payloads. */
export interface HostEvents {
  'zephro-window-hidden': null;
  'zephro-window-shown': null;
  /** The room id given to `notify_chat` for the toast that was clicked (possibly empty). */
  'zephro-notification-clicked': string;
  'zephro-update-download': HostUpdateDownload;
}

export type HostEvent = keyof HostEvents;

/** The object the host injects as `window.__ZEPHRO_HOST__` before any page script runs. */
export interface HostChannel {
  invoke(command: string, args?: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __ZEPHRO_HOST__?: HostChannel;
  }
}
