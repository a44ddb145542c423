import { useUiText } from '../../core/i18n/uiText';
import { useAppState } from '../../core/store/storeContext';
import { ChoiceCard, ChoiceGroup } from './ChoiceCard';

/** What the window's close button does, the language and the colour theme. */
export function InterfaceTab() {
  const text = useUiText();
  const closeBehavior = useAppState((state) => state.closeBehavior);
  const language = useAppState((state) => state.language);
  const theme = useAppState((state) => state.theme);
  const setCloseBehavior = useAppState((state) => state.setCloseBehavior);
  const setLanguage = useAppState((state) => state.setLanguage);
  const setTheme = useAppState((state) => state.setTheme);

  return (
    <>
      <section className="settings-section">
        <h3 className="settings-section__title">Закрытие окна</h3>
        <span className="settings-row__title">Поведение кнопки «Закрыть»</span>
        <p className="settings-section__note">Что происходит при нажатии на крестик окна</p>
        <ChoiceGroup label="Поведение кнопки «Закрыть»">
          <ChoiceCard
            title="Сворачивать в трей"
            description="Приложение останется работать в фоне и покажет уведомление о новых сообщениях"
            selected={closeBehavior === 'tray'}
            selectedMark="✓ Сейчас так"
            onChoose={() => setCloseBehavior('tray')}
          />
          <ChoiceCard
            title="Выходить из приложения"
            description="Закрытие окна полностью завершает работу Zephro"
            selected={closeBehavior === 'exit'}
            selectedMark="✓ Сейчас так"
            onChoose={() => setCloseBehavior('exit')}
          />
        </ChoiceGroup>
        <p className="settings-section__note">
          Полный выход также доступен всегда через иконку в трее → «Выход».
        </p>
      </section>

      <section className="settings-section">
        <h3 className="settings-section__title">{text('language')}</h3>
        <ChoiceGroup label={text('language')}>
          <ChoiceCard
            title="Русский"
            selected={language === 'ru'}
            selectedMark="✓ Сейчас"
            onChoose={() => setLanguage('ru')}
          />
          <ChoiceCard
            title="English"
            selected={language === 'en'}
            selectedMark="✓ Сейчас"
            onChoose={() => setLanguage('en')}
          />
        </ChoiceGroup>
      </section>

      <section className="settings-section">
        <h3 className="settings-section__title">{text('theme')}</h3>
        <ChoiceGroup label={text('theme')}>
          <ChoiceCard
            title={text('dark')}
            description="Классическая тёмная"
            selected={theme === 'dark'}
            selectedMark="✓ Сейчас так"
            onChoose={() => setTheme('dark')}
          />
          <ChoiceCard
            title={text('light')}
            description="Светлая, как дневной свет"
            selected={theme === 'light'}
            selectedMark="✓ Сейчас так"
            onChoose={() => setTheme('light')}
          />
        </ChoiceGroup>
      </section>
    </>
  );
}
