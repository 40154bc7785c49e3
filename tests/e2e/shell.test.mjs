// Start-up, the tray and the command surface of the real executable on the test desktop.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync, existsSync, chmodSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, makeHome, launchApp, windowId, xprop, run, waitFor, readJson, quitThroughTray } from './desktop.mjs';
import { SURFACE_PAGES, invoke } from './helpers.mjs';


const trayIds = ['tray-settings', 'tray-notifications', 'tray-help', 'tray-about', 'tray-toggle-quib', 'tray-quit'];
const englishLabels = ['Settings', 'Notifications', 'Help', 'About', 'Toggle Quib', 'Quit'];
const chineseLabels = ['设置', '通知', '帮助', '关于', '显示 / 隐藏', '退出'];

const commandNames = [
  'get_app_about', 'get_config', 'set_language', 'set_appearance', 'set_liveliness', 'set_avatar_size',
  'set_bubble_style', 'set_active_avatar', 'set_avatar_base_facing', 'set_teleport_animation',
  'set_normal_animation_speed', 'set_onboarding_help_done', 'set_play_collectible_skin', 'set_screen_capture_allowed',
  'list_avatars', 'remove_avatar', 'open_custom_avatar_url', 'upload_avatar', 'get_cursor_position',
  'get_display_bounds', 'screen_tutor_target_point', 'focus_pet_window', 'get_platform_windows',
  'release_pet_keyboard_focus', 'get_control_permission_status', 'move_pet_window', 'show_quib_menu', 'hide_quib_menu',
  'open_ai_chat_settings', 'open_help_window', 'hide_help_window', 'open_about_window', 'hide_about_window',
  'open_notifications_window', 'hide_notifications_window', 'show_play_game_menu', 'hide_play_game_menu',
  'select_play_game', 'show_deda_chat_surface', 'hide_deda_chat_surface', 'show_screen_osd', 'hide_screen_osd',
  'surface_window_ready', 'emit_surface_window_event', 'get_ai_chat_config', 'set_ai_chat_config',
  'probe_ai_chat_provider', 'ask_ai_chat', 'ask_ai_chat_stream', 'capture_context_window',
  'diagnose_screen_context_capture', 'get_screen_capture_permission_status', 'request_screen_capture_permission',
  'get_notifications', 'ingest_notifications_feed', 'set_notifications_feed_url', 'mark_notification_read',
  'record_notifications_refresh_failure', 'open_notification_link',
];

async function bridgePage(app) {
  const page = await app.page('index.html');
  await page.waitForFunction(() => typeof window.__MOXTAIL__?.core?.invoke === 'function');
  return page;
}

// A folder with a stand-in xdg-open, so that no command opens anything on the test machine.
function quietPath(home) {
  const bin = join(home.home, 'bin');
  mkdirSync(bin, { recursive: true });
  writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 0\n');
  chmodSync(join(bin, 'xdg-open'), 0o755);
  return `${bin}:${process.env.PATH}`;
}

const labelsOf = (state) => state?.items?.map((item) => item.label);

describe('start-up with an unwritable data folder', () => {
  test('exits with 101 before the tray, the surface windows and the polling start', async () => {
    const desktop = await startDesktop({ tray: true, compositor: false });
    const home = makeHome();
    try {
      // Running as root, permissions prove nothing: a file where the avatars folder belongs makes creating it fail.
      mkdirSync(home.dataDir, { recursive: true });
      writeFileSync(join(home.dataDir, 'avatars'), 'not a folder');
      const stateFile = join(home.home, 'tray-state.json');
      const app = await launchApp(desktop, { home, connect: false, env: { MOXTAIL_TRAY_STATE_FILE: stateFile } });
      const seen = new Set();
      const windows = new Set();
      let result = null;
      app.exited.then((value) => (result = value));
      await waitFor(
        async () => {
          if (result) return true;
          const tree = (await run('xwininfo', ['-root', '-tree'], { env: desktop.env })).stdout;
          for (const match of tree.matchAll(/"(Moxtail[^"]*)"/g)) windows.add(match[1]);
          try {
            const response = await fetch(`http://127.0.0.1:${app.port}/json/list`);
            for (const target of await response.json()) seen.add(target.url.replace(/^.*\//, ''));
          } catch {
            // not listening yet, or gone
          }
          return false;
        },
        { timeout: 30000, interval: 20, what: 'the process to end' },
      );
      assert.equal(result.code, 101, app.stderr);
      assert.ok(!existsSync(stateFile), 'no tray was built');
      assert.deepEqual([...seen].filter((name) => name !== 'index.html'), [], 'no surface page was loaded');
      assert.deepEqual([...windows].filter((title) => title.startsWith('Moxtail ')), [], 'no surface window was created');
      assert.match(app.stderr, /^error while running Moxtail: set-up failed: /m);
      assert.doesNotMatch(app.stderr, /failed to set up tray|global key and button watching/);
    } finally {
      await desktop.stop();
      home.cleanup();
    }
  });
});

describe('start-up without a tray host', () => {
  let desktop, home, app;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    app = await launchApp(desktop, { home, pages: SURFACE_PAGES });
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
  });

  test('warns once and gives the pet window its taskbar button and frame back', async () => {
    const page = await bridgePage(app);
    const id = await waitFor(() => windowId(desktop, 'Moxtail'), { what: 'the pet window' });
    await waitFor(async () => !(await xprop(desktop, id, '_NET_WM_STATE')).includes('_NET_WM_STATE_SKIP_TASKBAR'), {
      what: 'the taskbar button',
    });
    await waitFor(
      async () => {
        const match = /= (\d+), (\d+), (\d+), (\d+)/.exec(await xprop(desktop, id, '_NET_FRAME_EXTENTS'));
        return match && match.slice(1).some((value) => Number(value) > 0);
      },
      { what: 'the frame' },
    );
    const warnings = app.stderr.split('\n').filter((line) => line.startsWith('warning: failed to set up tray; continuing without tray: '));
    assert.equal(warnings.length, 1, app.stderr);
    assert.deepEqual(await invoke(page, 'get_app_about', {}), { value: { name: 'Moxtail', version: '0.3.1', commit: 'unknown' } });
    assert.equal(app.child.exitCode, null);
  });
});

describe('tray', () => {
  test('shows the six items in English, every command answers, and Quit ends a busy process with 0', async () => {
    const desktop = await startDesktop({ tray: true });
    const home = makeHome();
    const stateFile = join(home.home, 'tray-state.json');
    const app = await launchApp(desktop, {
      home,
      pages: SURFACE_PAGES,
      env: { MOXTAIL_TRAY_STATE_FILE: stateFile, PATH: quietPath(home) },
    });
    try {
      const state = await waitFor(() => readJson(stateFile), { what: 'the tray state' });
      assert.equal(state.id, 'moxtail-tray');
      assert.equal(state.tooltip, 'Moxtail');
      assert.deepEqual(state.items.map((item) => item.id), trayIds);
      assert.deepEqual(labelsOf(state), englishLabels);

      const page = await bridgePage(app);
      const unknown = [];
      for (const name of commandNames) {
        const answer = await invoke(page, name, {});
        if (answer.error === `command ${name} not found`) unknown.push(name);
      }
      assert.equal(commandNames.length, 59);
      assert.deepEqual(unknown, []);
      // And a name outside the table is unknown.
      assert.deepEqual(await invoke(page, 'get_everything', {}), { error: 'command get_everything not found' });

      await quitWhileBusy(desktop, app, page);
    } finally {
      await app.stop();
      await desktop.stop();
      home.cleanup();
    }
  });

  test('follows the configured language and relabels all six items on a language change', async () => {
    const desktop = await startDesktop({ tray: true, compositor: false });
    const home = makeHome();
    const stateFile = join(home.home, 'tray-state.json');
    home.writeConfig('preferences:\n  language: zh-CN\n');
    const app = await launchApp(desktop, { home, pages: SURFACE_PAGES, env: { MOXTAIL_TRAY_STATE_FILE: stateFile } });
    try {
      const state = await waitFor(() => readJson(stateFile), { what: 'the tray state' });
      assert.deepEqual(labelsOf(state), chineseLabels);
      const page = await bridgePage(app);
      const changed = await invoke(page, 'set_language', { language: 'en-US' });
      assert.equal(changed.value?.preferences?.language, 'en-US', JSON.stringify(changed));
      await waitFor(() => labelsOf(readJson(stateFile))?.join() === englishLabels.join(), { what: 'the English labels' });
      await invoke(page, 'set_language', { language: 'zh-CN' });
      await waitFor(() => labelsOf(readJson(stateFile))?.join() === chineseLabels.join(), { what: 'the Chinese labels' });
      assert.deepEqual(readJson(stateFile).items.map((item) => item.id), trayIds);
    } finally {
      await app.stop();
      await desktop.stop();
      home.cleanup();
    }
  });
});

async function quitWhileBusy(desktop, app, page) {
  let asked;
  const result = await quitThroughTray(desktop, app, async () => {
    // A task command that waits up to 1.5 s for a page that never reports ready.
    await page.evaluate(() => {
      window.__busy = window.__MOXTAIL__.core.invoke('emit_surface_window_event', { label: 'moxtail-about', event: 'moxtail-test', payload: null });
    });
    asked = Date.now();
  });
  assert.ok(result, 'the process ended within 2 s of choosing Quit');
  assert.equal(result.code, 0);
}
