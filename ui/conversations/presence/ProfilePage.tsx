import { Award, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useSocialEntries } from '../../core/social/socialEntries';
import { selectLivePresence } from '../../core/store/selectors';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { Spinner } from '../../core/widgets/Spinner';
import { playingLine, profilePagePresence, profilePageStatusText } from './presenceDisplay';
import { StatusDot } from './StatusDot';
import type { UserProfile } from './userProfile';
import './ProfilePage.css';

type Loaded = { state: 'loading' } | { state: 'failed' } | { state: 'ready'; profile: UserProfile };

/** The profile of the user in `viewProfileId`, over the main area; closing clears the field. */
export function ProfilePage({ userId }: { userId: string }) {
  const store = useAppStoreApi();
  const [loaded, setLoaded] = useState<Loaded>({ state: 'loading' });
  const close = () => store.getState().setViewProfileId(null);

  useEffect(() => {
    let current = true;
    void store
      .getState()
      .loadUserProfile(userId)
      .then((profile) => {
        if (current) setLoaded(profile ? { state: 'ready', profile } : { state: 'failed' });
      });
    return () => {
      current = false;
    };
  }, [store, userId]);

  useEffect(() => {
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') store.getState().setViewProfileId(null);
    };
    document.addEventListener('keydown', escape);
    return () => document.removeEventListener('keydown', escape);
  }, [store]);

  const banner = loaded.state === 'ready' ? loaded.profile.banner : '';
  return (
    <section className="profile-page" aria-label="Профиль">
      <div className="profile-page__banner">
        {banner !== '' && <img className="profile-page__banner-picture" src={banner} alt="" />}
        <button
          type="button"
          className="profile-page__close"
          title="Закрыть профиль"
          aria-label="Закрыть профиль"
          onClick={close}
        >
          <X size={20} aria-hidden="true" />
        </button>
      </div>
      {loaded.state === 'loading' && (
        <div className="profile-page__note">
          <Spinner size="large" label="Загрузка профиля" />
        </div>
      )}
      {loaded.state === 'failed' && <p className="profile-page__note">Профиль не найден</p>}
      {loaded.state === 'ready' && <ProfileBody profile={loaded.profile} onClose={close} />}
    </section>
  );
}

function formatDate(time: number, locale: string | undefined): string | null {
  return time > 0 ? new Date(time).toLocaleDateString(locale) : null;
}

function ProfileBody({ profile, onClose }: { profile: UserProfile; onClose(): void }) {
  const isSelf = useAppState((state) => state.currentUser?.id === profile.id);
  const live = useAppState((state) => selectLivePresence(state, profile.id));
  const { status, activity } = profilePagePresence(live, profile);
  const since = formatDate(profile.createdAt, 'ru-RU');
  const registered = formatDate(profile.createdAt, undefined);

  return (
    <div className="profile-page__body">
      <div className="profile-page__head">
        <span className="profile-page__avatar">
          <Avatar
            src={profile.avatar}
            name={profile.nickname}
            size={128}
            frame={profile.avatarFrame}
            presence
          />
        </span>
        {!isSelf && <ProfileActions userId={profile.id} onClose={onClose} />}
      </div>
      <h2 className="profile-page__name">{profile.nickname}</h2>
      <p className="profile-page__handle">{profile.nickname}</p>
      <div className="profile-page__tile">
        <span className="profile-page__label">На Zephro с</span>
        <span>{since ?? '—'}</span>
      </div>
      <section className="profile-page__section" aria-label="Обо мне">
        <h3 className="profile-page__label">Обо мне</h3>
        <p>Пользователь платформы Zephro. Зарегистрирован {registered ?? 'недавно'}.</p>
      </section>
      <section className="profile-page__section" aria-label="Активность">
        <h3 className="profile-page__label">Активность</h3>
        <p className="profile-page__status">
          <StatusDot status={status} size={10} />
          {profilePageStatusText(status)}
        </p>
        {activity !== '' && <p>{playingLine(activity)}</p>}
      </section>
      <section className="profile-page__section" aria-label="Статусы и значки">
        <h3 className="profile-page__label">Статусы и значки</h3>
        <span className="profile-page__badge" title="Ранний доступ" aria-label="Ранний доступ">
          <Award size={18} aria-hidden="true" />
        </span>
      </section>
    </div>
  );
}

/** "Написать" and the friend button, for someone else's profile. */
function ProfileActions({ userId, onClose }: { userId: string; onClose(): void }) {
  const social = useSocialEntries();
  const isFriend = useAppState((state) => state.friendProfiles.some(({ id }) => id === userId));
  const [requestSent, setRequestSent] = useState(false);
  const [busy, setBusy] = useState(false);

  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    try {
      await action();
    } finally {
      setBusy(false);
    }
  };
  const friendButton = isFriend
    ? {
        label: 'Удалить',
        act: () => run(() => social.removeFriendAndRefresh(userId)),
      }
    : requestSent
      ? { label: 'Запрос отправлен', act: undefined }
      : {
          label: 'Добавить в друзья',
          act: () =>
            run(async () => {
              await social.sendFriendRequestAndRefresh(userId);
              setRequestSent(true);
            }),
        };

  return (
    <div className="profile-page__actions">
      <button
        type="button"
        className="profile-page__button profile-page__button--primary"
        onClick={() => {
          social.openDirectMessage(userId);
          onClose();
        }}
      >
        Написать
      </button>
      <button
        type="button"
        className="profile-page__button"
        disabled={busy || friendButton.act === undefined}
        aria-busy={busy}
        onClick={() => void friendButton.act?.()}
      >
        {busy && <Spinner label="Подождите" />}
        {friendButton.label}
      </button>
    </div>
  );
}
