// First-start check of the pet page shell: opens the guide window once, unless the guide was already seen.
export const LEGACY_ONBOARDING_KEY = 'moxtail.onboarding.v1';

export function isWindowsHost(nav = typeof navigator === 'undefined' ? undefined : navigator) {
  if (!nav) return false;
  return String(nav.platform ?? '').includes('Win') || String(nav.userAgent ?? '').includes('Windows');
}

function readLegacyMarker(storage, log) {
  try {
    return storage?.getItem(LEGACY_ONBOARDING_KEY) === 'done';
  } catch (error) {
    log('Legacy onboarding check skipped:', error);
    return false;
  }
}

function removeLegacyMarker(storage, log) {
  try {
    storage?.removeItem(LEGACY_ONBOARDING_KEY);
  } catch (error) {
    log('Legacy onboarding cleanup skipped:', error);
  }
}

export async function needsOnboarding({ invoke, storage, log = () => {} }) {
  let config;
  try {
    config = await invoke('get_config');
  } catch (error) {
    log('Onboarding config check skipped:', error);
    return !readLegacyMarker(storage, log);
  }
  if (config?.onboarding?.help_done === true) {
    removeLegacyMarker(storage, log);
    return false;
  }
  if (readLegacyMarker(storage, log)) {
    try {
      await invoke('set_onboarding_help_done', { helpDone: true });
      removeLegacyMarker(storage, log);
    } catch (error) {
      log('Legacy onboarding migration skipped:', error);
    }
    return false;
  }
  return true;
}

// Runs the check once, at the engine's ready event or after the fallback delay, whichever comes first.
// Returns the clean-up for the shell's unmount.
export function startOnboarding({ invoke, storage, log = () => {}, timers, windowsHost, subscribeReady }) {
  const fallbackMs = windowsHost ? 5200 : 1800;
  const openDelayMs = windowsHost ? 1400 : 500;
  let started = false;
  let fallbackTimer = null;
  let openTimer = null;
  const run = async () => {
    if (started) return;
    started = true;
    if (!(await needsOnboarding({ invoke, storage, log }))) return;
    timers.clear(fallbackTimer);
    fallbackTimer = null;
    openTimer = timers.set(() => {
      openTimer = null;
      Promise.resolve()
        .then(() => invoke('open_help_window'))
        .catch((error) => log('Onboarding auto-open skipped:', error));
    }, openDelayMs);
  };
  const unsubscribe = subscribeReady(run);
  fallbackTimer = timers.set(run, fallbackMs);
  return () => {
    unsubscribe();
    if (fallbackTimer !== null) timers.clear(fallbackTimer);
    if (openTimer !== null) timers.clear(openTimer);
  };
}
