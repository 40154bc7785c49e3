// The configuration commands from the real pages: a setter answers the clamped configuration, writes it to
// config.yaml and broadcasts it once to every other window; a wrongly typed argument changes nothing.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, makeHome, launchApp, run, waitFor } from './desktop.mjs';
import { SURFACE_PAGES, invoke } from './helpers.mjs';

async function readYaml(path) {
  const script = 'import json, sys, yaml\nprint(json.dumps(yaml.safe_load(open(sys.argv[1], encoding="utf-8"))))';
  const result = await run('/usr/bin/python3', ['-c', script, path]);
  if (result.code !== 0) throw new Error(`reading ${path} failed: ${result.stderr}`);
  return JSON.parse(result.stdout);
}

describe('configuration commands', () => {
  let desktop, home, app, pet, about, configPath;
  before(async () => {
    desktop = await startDesktop({ compositor: false });
    home = makeHome();
    configPath = join(home.dataDir, 'config.yaml');
    app = await launchApp(desktop, { home, pages: SURFACE_PAGES });
    pet = await app.page('index.html');
    about = await app.page('about.html');
    for (const page of [pet, about]) await page.waitForFunction(() => typeof window.__MOXTAIL__ === 'object');
    await about.evaluate(async () => {
      window.configEvents = [];
      await window.__MOXTAIL__.event.listen('quib-config-changed', (event) => window.configEvents.push(event.payload));
    });
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
  });

  // Calls the setter from the pet page and answers its configuration with every event the about window
  // received until the broadcast of that call arrived. Events of one window arrive in order, so a second copy
  // of an earlier broadcast would show up before the later one.
  async function setLiveliness(liveliness) {
    const seenBefore = await about.evaluate(() => window.configEvents.length);
    const answer = await invoke(pet, 'set_liveliness', { liveliness });
    assert.equal(answer.error, undefined);
    const events = await waitFor(
      async () => {
        const all = await about.evaluate(() => window.configEvents);
        return all.slice(seenBefore).some((event) => event.behavior.liveliness === answer.value.behavior.liveliness)
          ? all.slice(seenBefore)
          : null;
      },
      { what: 'quib-config-changed in the about window' },
    );
    return { config: answer.value, events };
  }

  test('a setter answers the clamped configuration, saves it and broadcasts it once', async () => {
    const high = await setLiveliness(2);
    assert.equal(high.config.behavior.liveliness, 1);
    assert.deepEqual(high.events, [high.config]);
    assert.deepEqual((await readYaml(configPath)).behavior.liveliness, 1);

    const low = await setLiveliness(-3);
    assert.equal(low.config.behavior.liveliness, 0);
    assert.deepEqual(low.events, [low.config]);
    assert.deepEqual({ ...low.config, behavior: high.config.behavior }, high.config);
    assert.equal((await readYaml(configPath)).behavior.liveliness, 0);
    assert.deepEqual(await invoke(pet, 'get_config'), { value: low.config });
  });

  test('a number sent as a JSON string is refused, naming the key and the command, and changes nothing', async () => {
    await setLiveliness(0.25);
    const before = readFileSync(configPath, 'utf8');
    assert.deepEqual(await invoke(pet, 'set_liveliness', { liveliness: '0.75' }), {
      error: 'invalid args `liveliness` for command `set_liveliness`: invalid type: string "0.75", expected a number',
    });
    assert.equal(readFileSync(configPath, 'utf8'), before);
    // The refused call sent nothing: the next broadcast the about window sees is the next setter's.
    const next = await setLiveliness(0.5);
    assert.deepEqual(next.events, [next.config]);
  });
});
