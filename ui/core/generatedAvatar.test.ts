import { deployment } from './deployment';
import { generatedAvatarUrl } from './generatedAvatar';

describe('generatedAvatarUrl', () => {
  it.each([
    ['Ann', 'Ann'],
    ['Иван Петров', 'Иван Петров'],
    ['a&seed=b#c', 'a&seed=b#c'],
    ['', 'Unknown'],
  ])('draws %j from the seed %j', (name, seed) => {
    const url = new URL(generatedAvatarUrl(name));
    expect(url.origin).toBe(new URL(deployment.avatarServiceOrigin).origin);
    expect(url.pathname).toBe('/7.x/shapes/svg');
    expect([...url.searchParams]).toEqual([['seed', seed]]);
  });
});
