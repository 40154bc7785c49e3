import { describe, expect, it } from 'vitest';
import { LEGACY_ONBOARDING_KEY, isWindowsHost, needsOnboarding, startOnboarding } from './onboarding.js';
import { settle } from './test-support.js';

function memoryStorage(initial = {}, { failRead = false, failRemove = false } = {}) {
  const values = new Map(Object.entries(initial));
  return {
    values,
    getItem(key) {
      if (failRead) throw new Error('storage off');
      return values.has(key) ? values.get(key) : null;
    },
    removeItem(key) {
      if (failRemove) throw new Error('storage off');
      values.delete(key);
    },
  };
}

function invoker({ helpDone, configFails = false, migrationFails = false }) {
  const calls = [];
  const invoke = async (command, args) => {
    calls.push([command, args]);
    if (command === 'get_config') {
      if (configFails) throw new Error('no config');
      return { onboarding: { help_done: helpDone } };
    }
    if (command === 'set_onboarding_help_done' && migrationFails) throw new Error('save failed');
    return null;
  };
  return { invoke, calls };
}

describe('needsOnboarding', () => {
  // [help_done, legacy marker, config fails, migration fails, opens, marker left, calls, log prefixes]
  it.each([
    [false, false, false, false, true, false, ['get_config'], []],
    [true, false, false, false, false, false, ['get_config'], []],
    [true, true, false, false, false, false, ['get_config'], []],
    [false, true, false, false, false, false, ['get_config', 'set_onboarding_help_done'], []],
    [false, true, false, true, false, true, ['get_config', 'set_onboarding_help_done'], ['Legacy onboarding migration skipped:']],
    [false, false, true, false, true, false, ['get_config'], ['Onboarding config check skipped:']],
    [false, true, true, false, false, true, ['get_config'], ['Onboarding config check skipped:']],
  ])('help_done %s, marker %s, config fails %s, migration fails %s: opens %s',
    async (helpDone, marker, configFails, migrationFails, opens, markerLeft, commands, logs) => {
      const storage = memoryStorage(marker ? { [LEGACY_ONBOARDING_KEY]: 'done' } : {});
      const { invoke, calls } = invoker({ helpDone, configFails, migrationFails });
      const logged = [];
      const result = await needsOnboarding({ invoke, storage, log: (prefix) => logged.push(prefix) });
      expect(result).toBe(opens);
      expect(storage.values.has(LEGACY_ONBOARDING_KEY)).toBe(markerLeft);
      expect(calls.map(([command]) => command)).toEqual(commands);
      if (commands.includes('set_onboarding_help_done')) expect(calls[1][1]).toEqual({ helpDone: true });
      expect(logged).toEqual(logs);
    });

  it('counts a storage that throws as no marker', async () => {
    const logged = [];
    const { invoke } = invoker({ helpDone: false });
    const result = await needsOnboarding({ invoke, storage: memoryStorage({}, { failRead: true }), log: (p) => logged.push(p) });
    expect(result).toBe(true);
    expect(logged).toEqual(['Legacy onboarding check skipped:']);
  });

  it('logs a failed clean-up', async () => {
    const logged = [];
    const { invoke } = invoker({ helpDone: true });
    await needsOnboarding({ invoke, storage: memoryStorage({}, { failRemove: true }), log: (p) => logged.push(p) });
    expect(logged).toEqual(['Legacy onboarding cleanup skipped:']);
  });
});

describe('startOnboarding', () => {
  function fakeTimers() {
    const timers = new Map();
    let next = 1;
    return {
      timers,
      set: (callback, ms) => { timers.set(next, { callback, ms }); return next++; },
      clear: (id) => timers.delete(id),
      fire(ms) {
        for (const [id, timer] of [...timers]) if (timer.ms === ms) { timers.delete(id); timer.callback(); }
      },
    };
  }

  it.each([
    [true, 5200, 1400],
    [false, 1800, 500],
  ])('windows host %s: fallback after %s ms, guide %s ms after the check, once', async (windowsHost, fallback, delay) => {
    const timers = fakeTimers();
    const { invoke, calls } = invoker({ helpDone: false });
    let ready = null;
    const stop = startOnboarding({
      invoke, storage: memoryStorage(), timers, windowsHost,
      subscribeReady: (handler) => { ready = handler; return () => { ready = null; }; },
    });
    expect([...timers.timers.values()].map((timer) => timer.ms)).toEqual([fallback]);
    timers.fire(fallback);
    await settle();
    ready();
    await settle();
    expect(calls.filter(([command]) => command === 'get_config')).toHaveLength(1);
    expect([...timers.timers.values()].map((timer) => timer.ms)).toEqual([delay]);
    timers.fire(delay);
    await settle();
    expect(calls.at(-1)).toEqual(['open_help_window', undefined]);
    stop();
    expect(ready).toBeNull();
  });

  it('clears both timers on unmount and logs a failed open', async () => {
    const timers = fakeTimers();
    const logged = [];
    const invoke = async (command) => {
      if (command === 'open_help_window') throw new Error('no window');
      return {};
    };
    let ready = null;
    const stop = startOnboarding({
      invoke, storage: memoryStorage(), timers, windowsHost: false, log: (p) => logged.push(p),
      subscribeReady: (handler) => { ready = handler; return () => {}; },
    });
    ready();
    await settle();
    expect(timers.timers.size).toBe(1);
    timers.fire(500);
    await settle();
    expect(logged).toEqual(['Onboarding auto-open skipped:']);
    stop();
    expect(timers.timers.size).toBe(0);
  });

  it('detects a Windows host', () => {
    expect(isWindowsHost({ platform: 'Win32', userAgent: '' })).toBe(true);
    expect(isWindowsHost({ platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (Windows NT 10.0)' })).toBe(true);
    expect(isWindowsHost({ platform: 'Linux x86_64', userAgent: 'X11' })).toBe(false);
    expect(isWindowsHost(undefined)).toBe(false);
  });
});
