import type {
  AudioSettings,
  CurrentUser,
  FriendProfile,
  GatewaySender,
  Language,
  MemberRecord,
  PinnedRecord,
  PresenceStatus,
  RoomUser,
  ServerInvitation,
  ServerRecord,
  StatusEntry,
  Theme,
  Toast,
  TypingMark,
  VoiceConnection,
  VoicePresence,
} from './records';
import type { MessagesByRoom } from './roomMessages';

/**
 * The fields several features share. A slice whose fields only it uses declares them beside
 * itself and adds them to `AppStore`, as it adds its actions.
 */
export interface AppState {
  currentUser: CurrentUser | null;
  /** While set, that user's profile page is shown. */
  viewProfileId: string | null;
  servers: ServerRecord[];
  activeServerId: string | null;
  activeRoom: string | null;
  /** Keyed by server id. */
  serverMembers: Record<string, MemberRecord[]>;
  /** Keyed by room id, then by user id. */
  typingUsers: Record<string, Record<string, TypingMark>>;
  /** Participants of the joined voice channel. */
  usersInRoom: RoomUser[];
  /** Keyed by user id. */
  globalVoiceStates: Record<string, VoicePresence>;
  /** The messages of all rooms, by room. */
  messagesByRoom: MessagesByRoom;
  /** Keyed by room id; newest pin first. */
  pinnedMessages: Record<string, PinnedRecord[]>;
  /** Keyed by room id: the time the signed-in user has read up to. */
  lastRead: Record<string, number>;
  /** Keyed by room id, then by user id: the time each reader has read up to. */
  roomReads: Record<string, Record<string, number>>;
  /** Set while the gateway connection is open. */
  sendWsMessage: GatewaySender | null;
  friendProfiles: FriendProfile[];
  /** Incoming friend requests. */
  friendRequests: FriendProfile[];
  serverInvites: ServerInvitation[];
  /** Oldest first. */
  toasts: Toast[];
  myStatus: PresenceStatus;
  myActivity: string;
  myCustomStatus: string;
  /** Keyed by user id. */
  userStatuses: Record<string, StatusEntry>;
  language: Language;
  theme: Theme;
  audioSettings: AudioSettings;
  voiceConnection: VoiceConnection | null;
  deafened: boolean;
}

export function initialAppState(): AppState {
  return {
    currentUser: null,
    viewProfileId: null,
    servers: [],
    activeServerId: null,
    activeRoom: null,
    serverMembers: {},
    typingUsers: {},
    usersInRoom: [],
    globalVoiceStates: {},
    messagesByRoom: {},
    pinnedMessages: {},
    lastRead: {},
    roomReads: {},
    sendWsMessage: null,
    friendProfiles: [],
    friendRequests: [],
    serverInvites: [],
    toasts: [],
    myStatus: 'online',
    myActivity: '',
    myCustomStatus: '',
    userStatuses: {},
    language: 'ru',
    theme: 'dark',
    audioSettings: {
      noiseSuppression: true,
      echoCancellation: true,
      autoGainControl: true,
      micVolume: 100,
      voiceThreshold: 12,
      inputDeviceId: null,
      outputDeviceId: null,
    },
    voiceConnection: null,
    deafened: false,
  };
}
