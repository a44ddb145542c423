import {
  useEffect,
  useEffectEvent,
  useId,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type RefObject,
} from 'react';
import { EMOJI_CATALOGUE, type EmojiCategory } from './catalogue';
import { searchEmoji } from './search';
import './EmojiPicker.css';

/** Which side of its holder the pop-over opens on, and which edge it lines up with. */
export type EmojiPickerPlacement = 'above-start' | 'above-end' | 'below-start' | 'below-end';

export interface EmojiPickerProps {
  /** Called with the chosen emoji text. The picker stays open: closing is the caller's call. */
  onSelect: (emoji: string) => void;
  /** Called on a pointer press outside the picker, or Escape inside it. */
  onClose: () => void;
  title?: string;
  /** Placement relative to the nearest positioned ancestor, the element the picker belongs to. */
  placement: EmojiPickerPlacement;
  /**
   * The control that opens and closes the picker. Presses on it are left to its own toggle;
   * closing on them as well would make the toggle open the picker again straight away.
   */
  anchorRef?: RefObject<HTMLElement | null>;
}

/**
 * Pop-over that browses the emoji catalogue by category or searches it. Each mount starts on the
 * first category with an empty search.
 */
export function EmojiPicker({ onSelect, onClose, title, placement, anchorRef }: EmojiPickerProps) {
  const [selected, setSelected] = useState<EmojiCategory>(EMOJI_CATALOGUE[0]);
  const [searchText, setSearchText] = useState('');
  const rootRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const panelId = useId();

  const results = useMemo(() => searchEmoji(searchText), [searchText]);
  const sections = results ?? [selected];

  const closeOnOutsidePress = useEffectEvent((event: PointerEvent) => {
    const target = event.target as Node;
    if (rootRef.current?.contains(target) || anchorRef?.current?.contains(target)) return;
    onClose();
  });

  useEffect(() => {
    const listener = (event: PointerEvent) => closeOnOutsidePress(event);
    // Capture phase, so a handler that stops propagation elsewhere cannot keep the picker open.
    document.addEventListener('pointerdown', listener, true);
    return () => document.removeEventListener('pointerdown', listener, true);
  }, []);

  const scrollContentToTop = () => {
    if (contentRef.current) contentRef.current.scrollTop = 0;
  };

  const handleKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation();
    onClose();
  };

  return (
    <div
      ref={rootRef}
      className={`emoji-picker emoji-picker--${placement}`}
      role="dialog"
      aria-label={title ?? 'Эмодзи'}
      onKeyDown={handleKeyDown}
    >
      {title && <div className="emoji-picker__title">{title}</div>}

      <label className="emoji-picker__search">
        <svg className="emoji-picker__search-icon" viewBox="0 0 24 24" aria-hidden="true">
          <circle cx="11" cy="11" r="7" />
          <path d="m20 20-3.5-3.5" />
        </svg>
        <input
          type="text"
          className="emoji-picker__search-input"
          placeholder="Найти эмодзи..."
          value={searchText}
          onChange={(event) => {
            setSearchText(event.target.value);
            scrollContentToTop();
          }}
          autoFocus
          spellCheck={false}
        />
      </label>

      {results === null && (
        <div className="emoji-picker__tabs" role="tablist">
          {EMOJI_CATALOGUE.map((category) => (
            <button
              key={category.id}
              type="button"
              role="tab"
              className="emoji-picker__tab"
              aria-selected={category.id === selected.id}
              aria-controls={panelId}
              aria-label={category.name}
              title={category.name}
              onClick={() => {
                setSelected(category);
                scrollContentToTop();
              }}
            >
              {category.emojis[0]?.e}
            </button>
          ))}
        </div>
      )}

      <div
        ref={contentRef}
        id={panelId}
        className="emoji-picker__content"
        role={results === null ? 'tabpanel' : undefined}
      >
        {sections.length === 0 ? (
          <p className="emoji-picker__empty">Ничего не найдено</p>
        ) : (
          sections.map((category) => (
            <section key={category.id} aria-label={category.name}>
              <h3 className="emoji-picker__heading">{category.name}</h3>
              <div className="emoji-picker__grid">
                {category.emojis.map((entry) => (
                  <button
                    key={entry.e}
                    type="button"
                    className="emoji-picker__emoji"
                    title={entry.n}
                    onClick={() => onSelect(entry.e)}
                  >
                    {entry.e}
                  </button>
                ))}
              </div>
            </section>
          ))
        )}
      </div>
    </div>
  );
}
