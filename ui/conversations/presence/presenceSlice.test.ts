// @vitest-environment node
import { createTestStore } from '../../app/testing/testStore';

describe('own presence', () => {
  it('stores each value and sends it on the gateway when it is up', () => {
    const store = createTestStore();
    const send = vi.fn();
    store.getState().setSendWsMessage(send);

    store.getState().setMyStatus('dnd');
    store.getState().setMyActivity('CS2');
    store.getState().setMyCustomStatus('в отпуске');

    expect(store.getState()).toMatchObject({
      myStatus: 'dnd',
      myActivity: 'CS2',
      myCustomStatus: 'в отпуске',
    });
    expect(send.mock.calls).toEqual([
      [{ type: 'SetStatus', status: 'dnd' }],
      [{ type: 'SetActivity', activity: 'CS2' }],
      [{ type: 'SetCustomStatus', custom_status: 'в отпуске' }],
    ]);
  });

  it('only stores while the gateway is down', () => {
    const store = createTestStore();
    store.getState().setMyStatus('offline');
    expect(store.getState().myStatus).toBe('offline');
  });
});

describe('applyUserStatusChange', () => {
  it('keeps the earlier custom status when the change brings none', () => {
    const store = createTestStore();
    store.getState().applyUserStatusChange('u2', 'dnd', 'Dota 2', 'занят');
    store.getState().applyUserStatusChange('u2', 'offline', '');

    expect(store.getState().userStatuses).toEqual({
      u2: { status: 'offline', activity: '', customStatus: 'занят' },
    });
  });

  it.each(['', 'away'])('shows the status %o as online', (status) => {
    const store = createTestStore();
    store.getState().applyUserStatusChange('u2', status, '', '');
    expect(store.getState().userStatuses.u2?.status).toBe('online');
  });

  it('leaves the state untouched when nothing changed', () => {
    const store = createTestStore();
    store.getState().applyUserStatusChange('u2', 'dnd', 'Dota 2', 'занят');
    const before = store.getState();
    store.getState().applyUserStatusChange('u2', 'dnd', 'Dota 2');
    expect(store.getState()).toBe(before);
  });
});
