import { createRef } from 'react';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { EmojiPicker, type EmojiPickerProps } from './EmojiPicker';

/** The picker beside a message list and the button that toggles it, as its callers hold it. */
function renderPicker(props: Partial<EmojiPickerProps> = {}) {
  const onSelect = vi.fn();
  const onClose = vi.fn();
  const anchorRef = createRef<HTMLButtonElement>();
  render(
    <div>
      <ul aria-label="Сообщения">
        <li>Привет</li>
      </ul>
      <button ref={anchorRef}>Эмодзи</button>
      <EmojiPicker
        onSelect={onSelect}
        onClose={onClose}
        placement="above-end"
        anchorRef={anchorRef}
        {...props}
      />
    </div>,
  );
  return { onSelect, onClose, user: userEvent.setup() };
}

const shownSections = () =>
  within(screen.getByRole('dialog'))
    .queryAllByRole('region')
    .map((section) => section.getAttribute('aria-label'));

const emojiIn = (section: string) =>
  within(screen.getByRole('region', { name: section }))
    .getAllByRole('button')
    .map((button) => button.textContent);

const searchField = () => screen.getByPlaceholderText('Найти эмодзи...');

describe('EmojiPicker', () => {
  it('opens on the first category with an empty, focused search field', () => {
    renderPicker();
    expect(searchField()).toHaveValue('');
    expect(searchField()).toHaveFocus();
    expect(shownSections()).toEqual(['Смайлы']);
    expect(emojiIn('Смайлы')).toHaveLength(74);
    expect(screen.getByRole('tab', { name: 'Смайлы' })).toHaveAttribute('aria-selected', 'true');
  });

  it('shows one tab per category with its first emoji and its name as tooltip', () => {
    renderPicker();
    expect(
      screen.getAllByRole('tab').map((tab) => [tab.textContent, tab.getAttribute('title')]),
    ).toEqual([
      ['😀', 'Смайлы'],
      ['👍', 'Жесты'],
      ['\u2764\uFE0F', 'Сердца'],
      ['✅', 'Символы'],
      ['🐶', 'Животные'],
      ['🍎', 'Еда'],
      ['⚽', 'Активности'],
      ['📱', 'Объекты'],
    ]);
  });

  it('shows the title only when one is given', () => {
    const { unmount } = render(
      <EmojiPicker onSelect={vi.fn()} onClose={vi.fn()} placement="above-end" title="Реакция" />,
    );
    expect(screen.getByText('Реакция')).toBeInTheDocument();
    unmount();
    renderPicker();
    expect(screen.queryByText('Реакция')).not.toBeInTheDocument();
  });

  it('shows the chosen tab’s category alone', async () => {
    const { user } = renderPicker();
    await user.click(screen.getByRole('tab', { name: 'Животные' }));
    expect(shownSections()).toEqual(['Животные']);
    expect(emojiIn('Животные')).toHaveLength(30);
    expect(screen.getByRole('tab', { name: 'Животные' })).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByRole('tab', { name: 'Смайлы' })).toHaveAttribute('aria-selected', 'false');
  });

  it('calls back with the exact emoji text and its words as tooltip, and stays open', async () => {
    const { user, onSelect, onClose } = renderPicker();
    await user.click(screen.getByRole('tab', { name: 'Сердца' }));
    const flamingHeart = screen.getByRole('button', { name: '\u2764\uFE0F\u200D\u{1F525}' });
    expect(flamingHeart).toHaveAttribute('title', 'горящее сердце страсть');
    await user.click(flamingHeart);
    expect(onSelect).toHaveBeenCalledExactlyOnceWith('\u2764\uFE0F\u200D\u{1F525}');
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('searches across categories, hiding the tabs, and browses again once cleared', async () => {
    const { user } = renderPicker();
    await user.click(screen.getByRole('tab', { name: 'Еда' }));

    await user.type(searchField(), ' Злость ');
    expect(screen.queryByRole('tablist')).not.toBeInTheDocument();
    expect(shownSections()).toEqual(['Смайлы', 'Сердца']);
    expect(emojiIn('Смайлы')).toEqual(['😤', '😡', '😠']);
    expect(emojiIn('Сердца')).toEqual(['💢']);

    await user.clear(searchField());
    await user.type(searchField(), 'qwerty');
    expect(shownSections()).toEqual([]);
    expect(screen.getByText('Ничего не найдено')).toBeInTheDocument();

    await user.clear(searchField());
    expect(screen.getByRole('tablist')).toBeInTheDocument();
    expect(shownSections()).toEqual(['Еда']);
  });

  it('closes on a press outside it, but not on presses inside it or on its toggle', async () => {
    const { user, onClose } = renderPicker();
    await user.click(searchField());
    await user.click(screen.getByRole('tab', { name: 'Жесты' }));
    await user.click(screen.getByRole('button', { name: '👍' }));
    await user.click(screen.getByRole('button', { name: 'Эмодзи' }));
    expect(onClose).not.toHaveBeenCalled();

    await user.click(screen.getByText('Привет'));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('closes on Escape', async () => {
    const { user, onClose } = renderPicker();
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledOnce();
  });
});
