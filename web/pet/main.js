import { invoke, listen } from './bridge.js';

// The pet engine's entry. It boots once the page has loaded.
function boot() {
  document.body.classList.add('is-quib-booting');
  listen('quib-config-changed', () => {});
  invoke('get_config').catch(() => {});
}

if (typeof document !== 'undefined') {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', boot);
  else boot();
}
