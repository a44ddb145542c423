import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeHost, removeFakeHost } from '../testing/fakeHost';
import { clearStartupInvite, pendingStartupInvite, takeStartupInvite } from './startupInvite';
import { StartupInviteSlot, type JoinByLinkDialogProps } from './StartupInviteSlot';

afterEach(() => {
  cleanup(); // views go before the invite they show
  removeFakeHost();
  clearStartupInvite();
  vi.restoreAllMocks();
});

function FakeJoinDialog({ initialCode, onClose }: JoinByLinkDialogProps) {
  return (
    <div role="dialog">
      <span>code {initialCode}</span>
      <button onClick={onClose}>close</button>
    </div>
  );
}

describe('the startup invite hand-off', () => {
  it.each([
    ['a code', 'abc123', 'abc123'],
    ['no invite', null, null],
    ['an empty code', '', null],
  ])('keeps %s from the host as the pending invite', async (_case, answer, pending) => {
    const host = installFakeHost(() => Promise.resolve(answer));
    await takeStartupInvite();
    expect(host.invoke).toHaveBeenCalledWith('get_startup_invite');
    expect(pendingStartupInvite()).toBe(pending);
  });

  it('keeps the code when asked again, since the host hands it out only once', async () => {
    const answers = ['abc123', null];
    installFakeHost(() => Promise.resolve(answers.shift()));
    await takeStartupInvite();
    await takeStartupInvite();
    expect(pendingStartupInvite()).toBe('abc123');
  });

  it('asks nothing outside the host and swallows a refusal inside it', async () => {
    await takeStartupInvite();
    expect(pendingStartupInvite()).toBeNull();

    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    installFakeHost(() => Promise.reject(new Error('refused')));
    await expect(takeStartupInvite()).resolves.toBeUndefined();
    expect(pendingStartupInvite()).toBeNull();
  });
});

describe('the join-by-link dialog slot', () => {
  it('opens the dialog with the pending code and forgets the invite once it closes', async () => {
    installFakeHost(() => Promise.resolve('abc123'));
    render(<StartupInviteSlot dialog={FakeJoinDialog} />);
    expect(screen.queryByRole('dialog')).toBeNull();

    await act(() => takeStartupInvite());
    expect(screen.getByRole('dialog')).toHaveTextContent('code abc123');

    await userEvent.click(screen.getByRole('button', { name: 'close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(pendingStartupInvite()).toBeNull();
  });

  it('keeps the invite waiting while there is no dialog to open', async () => {
    installFakeHost(() => Promise.resolve('abc123'));
    const { container } = render(<StartupInviteSlot />);
    await act(() => takeStartupInvite());
    expect(container).toBeEmptyDOMElement();
    expect(pendingStartupInvite()).toBe('abc123');
  });
});
