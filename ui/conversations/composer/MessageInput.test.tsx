import { fireEvent, render, screen } from '@testing-library/react';
import { MessageInput } from './MessageInput';

function type(text: string) {
  const field = screen.getByRole('textbox', { name: 'Сообщение' });
  fireEvent.change(field, { target: { value: text } });
  fireEvent.submit(field);
  return field;
}

describe('MessageInput', () => {
  it('sends the trimmed text on Enter and empties itself', () => {
    const onSend = vi.fn(() => true);
    render(<MessageInput onSend={onSend} />);

    expect(type('  привет  ')).toHaveValue('');
    expect(onSend).toHaveBeenCalledExactlyOnceWith('привет');
  });

  it('sends nothing for white space alone, and shows the send button only for text', () => {
    const onSend = vi.fn(() => true);
    render(<MessageInput onSend={onSend} />);

    type('   ');
    expect(onSend).not.toHaveBeenCalled();
    expect(screen.queryByRole('button', { name: 'Отправить' })).not.toBeInTheDocument();
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'x' } });
    expect(screen.getByRole('button', { name: 'Отправить' })).toBeInTheDocument();
  });

  it('keeps the text when it could not be sent', () => {
    render(<MessageInput onSend={() => false} />);

    expect(type('не потеряется')).toHaveValue('не потеряется');
  });
});
