// The least a React interface does before its first screen: React itself, one small form.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    createElement(
      'form',
      null,
      createElement('input', { type: 'email' }),
      createElement('button', null, 'OK'),
    ),
  );
}
