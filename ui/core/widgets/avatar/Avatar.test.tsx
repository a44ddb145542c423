import { fireEvent, render } from '@testing-library/react';
import { Avatar } from './Avatar';
import { avatarGeometry, avatarInitials } from './avatarGeometry';

describe('avatar geometry', () => {
  it.each([
    // size, framed, ring, outer
    [24, true, 2, 28],
    [128, true, 10, 148],
    [32, true, 2, 36],
    [64, true, 5, 74],
    [128, false, 0, 128],
  ])('size %i framed=%s has a %i px ring and measures %i px', (size, framed, ring, outer) => {
    const geometry = avatarGeometry(size, framed, 'circle');
    expect(geometry.ring).toBe(ring);
    expect(geometry.outer).toBe(outer);
  });

  it('rounds the corners of a rounded avatar by at least 8 px', () => {
    expect(avatarGeometry(24, false, 'rounded').radius).toBe(8);
    expect(avatarGeometry(100, false, 'rounded').radius).toBe(18);
    expect(avatarGeometry(100, false, 'circle').radius).toBeUndefined();
  });

  it.each([
    ['alex', 'AL'],
    ['Я', 'Я'],
    ['', '?'],
    ['😀smile', '😀S'],
  ])('shows %j as %j without a picture', (name, initials) => {
    expect(avatarInitials(name)).toBe(initials);
  });
});

describe('Avatar', () => {
  it('draws no ring for a frame id that is not in the list', () => {
    const { container } = render(<Avatar src="" name="a" size={40} frame="plaid" />);
    const element = container.firstElementChild as HTMLElement;
    expect(element.style.width).toBe('40px');
    expect(container.querySelector('.avatar__ring')).toBeNull();
  });

  it('turns an animated frame and grows by its ring', () => {
    const { container } = render(<Avatar src="" name="a" size={24} frame="rainbow" />);
    const element = container.firstElementChild as HTMLElement;
    expect(element.style.width).toBe('28px');
    expect(element).toHaveClass('avatar--spinning');
  });

  it('falls back to the initials when the picture fails, and never asks for it again', () => {
    const { container, getByText, rerender } = render(
      <Avatar src="http://x/a.png" name="bob" size={32} />,
    );
    fireEvent.error(container.querySelector('img') as HTMLImageElement);
    expect(getByText('BO')).toBeInTheDocument();
    expect(container.querySelector('img')).toBeNull();

    rerender(<Avatar src="http://x/b.png" name="bob" size={32} />);
    expect(container.querySelector('img')).toHaveAttribute('src', 'http://x/b.png');
    rerender(<Avatar src="http://x/a.png" name="bob" size={32} />);
    expect(container.querySelector('img')).toBeNull();
  });
});
