// @vitest-environment node
import { frameParser } from './frameSchema';

const parse = frameParser('test', {
  Ping: {},
  Note: { text: 'text', at: 'number', pinned: 'boolean', meta: 'object', items: 'list' },
});

afterEach(() => vi.restoreAllMocks());

describe('frameParser', () => {
  it.each([
    ['a frame without fields', { type: 'Ping' }, { type: 'Ping' }],
    [
      'fields of their kinds are kept',
      { type: 'Note', text: '', at: 5, pinned: false, meta: {}, items: [1] },
      { type: 'Note', text: '', at: 5, pinned: false, meta: {}, items: [1] },
    ],
    [
      'fields of another kind are left out',
      { type: 'Note', text: 7, at: '5', pinned: 'yes', meta: [], items: {} },
      { type: 'Note' },
    ],
    ['a number that is not finite is left out', { type: 'Note', at: Infinity }, { type: 'Note' }],
    ['fields the table does not list are not kept', { type: 'Ping', extra: 1 }, { type: 'Ping' }],
    ['a type the table does not list is dropped', { type: 'Other' }, null],
    ['a type inherited by every object is no frame type', { type: 'toString' }, null],
  ])('%s', (_case, json, expected) => {
    expect(parse(json)).toEqual(expected);
  });

  it('drops a frame without a text type with a warning', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(parse({})).toBeNull();
    expect(parse({ type: 7 })).toBeNull();
    expect(warn.mock.calls).toEqual([
      ['test: dropped a malformed frame'],
      ['test: dropped a malformed frame'],
    ]);
  });
});
