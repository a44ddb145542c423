import { fileURLToPath } from 'node:url';

// React comes from the interface's own installation, so the baseline runs the same version
// built the same way.
const fromUi = (file: string) =>
  fileURLToPath(new URL(`../../../ui/node_modules/${file}`, import.meta.url));

export default {
  root: fileURLToPath(new URL('.', import.meta.url)),
  logLevel: 'warn',
  resolve: {
    alias: [
      { find: /^react$/, replacement: fromUi('react/index.js') },
      { find: /^react-dom\/client$/, replacement: fromUi('react-dom/client.js') },
    ],
  },
  build: {
    target: 'chrome102',
    outDir: fileURLToPath(new URL('../../.results/ui-startup-baseline', import.meta.url)),
    emptyOutDir: true,
  },
};
