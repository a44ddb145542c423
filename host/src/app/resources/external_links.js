// Links meant for a new window (target="_blank", or Ctrl/Shift held) to web, mail or phone
// addresses open in the system's default handler. Listening on window in the bubbling phase
// lets the page's own handlers run first and cancel the click if they want to.

const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

window.addEventListener('click', (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const anchor = event
    .composedPath()
    .find((node) => node instanceof HTMLAnchorElement && node.hasAttribute('href'));
  if (!anchor) return;
  if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
  let url;
  try {
    url = new URL(anchor.href);
  } catch {
    return;
  }
  if (!EXTERNAL_SCHEMES.has(url.protocol)) return;
  event.preventDefault();
  invoke('open_external_link', { url: url.href }).catch((error) => {
    console.error('[zephro host] could not open', url.href, error);
  });
});
