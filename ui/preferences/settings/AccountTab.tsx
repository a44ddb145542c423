import { Camera, ImageIcon, LogOut } from 'lucide-react';
import type { ProfileChanges } from '../../core/service/api/accounts';
import { generatedAvatarUrl } from '../../core/generatedAvatar';
import { pickImage } from '../../core/images/imageFiles';
import type { CurrentUser } from '../../core/store/records';
import { useAppStoreApi } from '../../core/store/storeContext';
import { AVATAR_FRAMES } from '../../core/widgets/avatar/avatarFrames';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import type { DialogBusy } from '../../core/widgets/dialogBusy';
import { Spinner } from '../../core/widgets/Spinner';
import { NICKNAME_MAX_LENGTH, decideNickname, nicknameSavable } from './nicknameRules';

const AVATAR_SIDE = 256;
const BANNER_SIDE = 680;

export interface AccountTabProps {
  user: CurrentUser;
  /** The typed nickname; it lives as long as the dialog. */
  nickname: string;
  onNicknameChange(nickname: string): void;
  busy: DialogBusy;
  /** The application's version from the host; null while there is none. */
  version: string | null;
  onCheckForUpdates(): void;
  onSignOut(): void;
}

/** The public profile (avatar, nickname, frame, banner), sign-out and the version. */
export function AccountTab({
  user,
  nickname,
  onNicknameChange,
  busy,
  version,
  onCheckForUpdates,
  onSignOut,
}: AccountTabProps) {
  const store = useAppStoreApi();
  const toast = (text: string, type: 'success' | 'error') =>
    store.getState().pushToast({ text, type });

  /** Saves profile fields under the busy flag; the toast only once the service took them. */
  const save = (changes: ProfileChanges, success: string) =>
    busy.run(async () => {
      if (await store.getState().updateUserProfile(changes)) toast(success, 'success');
    });

  const upload = async (field: 'avatar' | 'banner') => {
    const [side, success, fallback] =
      field === 'avatar'
        ? [AVATAR_SIDE, 'Аватарка обновлена', 'Не удалось загрузить аватарку']
        : [BANNER_SIDE, 'Баннер обновлён', 'Не удалось загрузить баннер'];
    let image: string;
    try {
      image = await pickImage(side);
    } catch (error) {
      toast(error instanceof Error && error.message ? error.message : fallback, 'error');
      return;
    }
    await save({ [field]: image }, success);
  };

  const saveNickname = () => {
    const decision = decideNickname(nickname, user.name);
    if (decision.kind === 'invalid') toast(decision.error, 'error');
    if (decision.kind === 'save') void save({ nickname: decision.nickname }, 'Ник обновлён');
  };

  return (
    <>
      <section className="settings-section">
        <h3 className="settings-section__title">Профиль</h3>
        <div className="settings-profile">
          <span
            className={
              busy.busy
                ? 'settings-profile__avatar settings-profile__avatar--busy'
                : 'settings-profile__avatar'
            }
          >
            <Avatar src={user.avatar} name={user.name} size={64} frame={user.avatarFrame} />
            <button
              type="button"
              className="settings-profile__camera"
              title="Сменить аватарку"
              aria-label="Сменить аватарку"
              disabled={busy.busy}
              onClick={() => void upload('avatar')}
            >
              <Camera size={14} aria-hidden="true" />
            </button>
          </span>
          <form
            className="settings-profile__name"
            onSubmit={(event) => {
              event.preventDefault();
              if (!busy.busy) saveNickname();
            }}
          >
            <input
              className="dialog__field"
              aria-label="Ник"
              value={nickname}
              maxLength={NICKNAME_MAX_LENGTH}
              onChange={(event) => onNicknameChange(event.target.value)}
            />
            <button
              type="submit"
              className="dialog__button dialog__button--primary"
              disabled={busy.busy || !nicknameSavable(nickname, user.name)}
            >
              {busy.busy ? <Spinner label="Сохранение" /> : 'Сохранить'}
            </button>
          </form>
        </div>
        <p className="settings-section__note">Нажмите на камеру, чтобы загрузить новую аватарку</p>
        <button
          type="button"
          className="settings-link"
          disabled={busy.busy}
          onClick={() => void save({ avatar: generatedAvatarUrl(user.name) }, 'Аватарка сброшена')}
        >
          Сбросить аватарку (сгенерировать)
        </button>
        <code className="settings-profile__id" aria-label="ID пользователя">
          {user.id || '—'}
        </code>
      </section>

      <section className="settings-panel" aria-label="Рамка аватарки">
        <h3 className="settings-section__title">Рамка аватарки</h3>
        <p className="settings-section__note">Рамка видна всем: в чате, голосе и профиле</p>
        <div className="settings-frames" role="radiogroup" aria-label="Рамка аватарки">
          {AVATAR_FRAMES.map((frame) => {
            const current = frame.id === user.avatarFrame;
            return (
              <button
                key={frame.id}
                type="button"
                role="radio"
                aria-checked={current}
                className="settings-frames__cell"
                title={frame.name}
                disabled={busy.busy}
                onClick={() => void save({ avatarFrame: frame.id }, 'Рамка применена')}
              >
                <Avatar src={user.avatar} name={user.name} size={36} frame={frame.id} />
                <span className="settings-frames__name">{frame.name}</span>
                {current && <span className="settings-frames__mark">✓</span>}
              </button>
            );
          })}
        </div>
      </section>

      <section className="settings-panel" aria-label="Баннер профиля">
        <h3 className="settings-section__title">Баннер профиля</h3>
        <p className="settings-section__note">
          Большая картинка в шапке твоего профиля. PNG / JPG / WEBP, сжимается автоматически.
        </p>
        <div className="settings-banner">
          {user.banner ? (
            <img className="settings-banner__picture" src={user.banner} alt="Баннер профиля" />
          ) : (
            <ImageIcon size={28} aria-hidden="true" />
          )}
          {busy.busy && (
            <span className="settings-banner__busy">
              <Spinner label="Сохранение" />
            </span>
          )}
        </div>
        <div className="settings-buttons">
          <button
            type="button"
            className="dialog__button dialog__button--primary"
            disabled={busy.busy}
            onClick={() => void upload('banner')}
          >
            Загрузить баннер
          </button>
          <button
            type="button"
            className="dialog__button"
            disabled={busy.busy || !user.banner}
            onClick={() => void save({ banner: '' }, 'Баннер сброшен')}
          >
            Сбросить
          </button>
        </div>
      </section>

      <section className="settings-panel" aria-label="Выйти из аккаунта">
        <h3 className="settings-section__title">Выйти из аккаунта</h3>
        <div className="settings-row">
          <span className="settings-row__description">Завершить сессию на этом устройстве</span>
          <button
            type="button"
            className="dialog__button dialog__button--danger"
            onClick={onSignOut}
          >
            <LogOut size={16} aria-hidden="true" />
            Выйти
          </button>
        </div>
      </section>

      <section className="settings-section">
        <h3 className="settings-section__title">Обновления</h3>
        <div className="settings-row">
          <div className="settings-row__text">
            <span className="settings-row__title">Версия приложения</span>
            <span className="settings-row__description">
              {version ? `v${version}` : '…'} · автоматически обновляется
            </span>
          </div>
          <button type="button" className="dialog__button" onClick={onCheckForUpdates}>
            Проверить
          </button>
        </div>
      </section>
    </>
  );
}
