import { describe, expect, it } from 'vitest';
import { createTestEngine, fakeBridge, settle } from './test-support.js';
import { applyConfig } from './helpers.js';
import {
  DEFAULT_SPRITE_SRC, applySpriteFrameData, initializeAvatar, loadSpriteSheet, setAction, spriteFrameSequenceForAction,
  spriteMirrorScale, updateSprite,
} from './sprite.js';

const world = { left: 0, top: 0, width: 1920, height: 1080 };

function sheet(rowsWithFrames, columns = 8) {
  return {
    columns,
    rows: 9,
    footOffsetY: 0,
    footOffsetsByRow: new Array(9).fill(0),
    framesByRow: Array.from({ length: 9 }, (_, row) =>
      rowsWithFrames.includes(row) ? Array.from({ length: columns }, (_, c) => c) : []),
  };
}

function engineWith(rows, columns) {
  const { ctx, dom } = createTestEngine({ world });
  applySpriteFrameData(ctx, sheet(rows, columns));
  return { ctx, dom };
}

describe('frames drawn for an action', () => {
  // [sheet rows with frames, requested action, facing, base facing, drawn row, mirror, rotation]
  it.each([
    [[0], 'run_left', -1, 'right', 0, -1, 0],
    [[0], 'run_right', 1, 'right', 0, 1, 0],
    [[0], 'move_up_right', 1, 'right', 0, 1, -90],
    [[0], 'move_down_left', -1, 'right', 0, 1, 90],
    [[0, 2, 3, 4, 5, 6, 7, 8], 'run_right', 1, 'right', 2, -1, 0],
    [[0, 2, 3, 4, 5, 6, 7, 8], 'move_up_right', 1, 'right', 0, 1, -90],
    [[0, 2, 3, 4, 5, 6, 7, 8], 'move_down_left', -1, 'right', 0, 1, 90],
    [[0, 1, 2], 'run_left', -1, 'right', 2, 1, 0],
    [[0, 1, 2], 'run_right', -1, 'right', 1, -1, 0],
    [[0, 1, 2], 'idle', -1, 'left', 0, 1, 0],
    [[0, 1, 2], 'idle', 1, 'left', 0, -1, 0],
    [[0, 1, 2], 'jump', 1, 'right', 2, -1, 0],
    [[0, 1, 2], 'no-such-action', 1, 'right', 0, 1, 0],
    [[3], 'jump', 1, 'right', 3, 1, 0],
    [[], 'wave', 1, 'right', 0, 1, 0],
  ])('sheet rows %j, %s facing %s (base %s): row %s, mirror %s, rotation %s',
    (rows, action, facing, base, row, mirror, rotation) => {
      const { ctx } = engineWith(rows);
      applyConfig(ctx, { avatar: { base_facing: base } });
      applySpriteFrameData(ctx, sheet(rows));
      ctx.state.facing = facing;
      setAction(ctx, action);
      const drawn = spriteFrameSequenceForAction(ctx, action);
      expect(drawn.row).toBe(row);
      expect(spriteMirrorScale(ctx, drawn.record)).toBe(mirror);
      expect(ctx.state.spriteRotation).toBe(rotation);
    });

  it('draws column 0 of row 0 when no row has frames', () => {
    const { ctx } = engineWith([]);
    expect(spriteFrameSequenceForAction(ctx, 'run_left').frames).toEqual([0]);
  });
});

describe('frame timing', () => {
  function passSeconds(ctx, action, steps, delta) {
    setAction(ctx, action);
    const seen = [ctx.state.frameIndex];
    for (let i = 0; i < steps; i += 1) {
      updateSprite(ctx, delta);
      seen.push(ctx.state.frameIndex);
    }
    return seen;
  }

  it.each([
    ['idle', 8, 6, 1, 4 / 3],
    ['idle', 7, 6, 1, 4 / 3],
    ['run_right', 8, 12, 1, 2 / 3],
    ['idle', 8, 6, 0.1, 40 / 3],
    ['idle', 8, 6, 3, 4 / 9],
  ])('%s on a %s-column sheet at speed %s: one pass lasts %s s', (action, columns, _fps, speed, pass) => {
    const { ctx } = engineWith([0, 1, 2], columns);
    applyConfig(ctx, { frame: { columns: 8 }, animation: { normal_speed: speed } });
    applySpriteFrameData(ctx, sheet([0, 1, 2], columns));
    setAction(ctx, action);
    const perFrame = pass / columns;
    updateSprite(ctx, perFrame * 0.999);
    expect(ctx.state.frameIndex).toBe(0);
    updateSprite(ctx, perFrame * 0.002);
    expect(ctx.state.frameIndex).toBe(1);
    updateSprite(ctx, pass - perFrame * 1.001 + 1e-9);
    expect(ctx.state.frameIndex).toBe(0);
  });

  it('does not restart the current action, and restarts a changed one', () => {
    const { ctx } = engineWith([0, 1, 2]);
    expect(passSeconds(ctx, 'idle', 3, 1 / 6)).toEqual([0, 1, 2, 3]);
    setAction(ctx, 'idle');
    expect(ctx.state.frameIndex).toBe(3);
    setAction(ctx, 'wave');
    expect(ctx.state.frameIndex).toBe(0);
  });

  it('draws the frame with position, mirror and rotation', () => {
    const { ctx, dom } = engineWith([0, 1, 2]);
    ctx.state.facing = -1;
    setAction(ctx, 'run_right');
    updateSprite(ctx, 1 / 12 + 1e-9);
    const [x, y] = dom.styles.get('sprite.background-position').split(' ').map(parseFloat);
    expect(x).toBeCloseTo(-153.6, 9);
    expect(y).toBeCloseTo(-166.4, 9);
    expect(dom.styles.get('sprite.transform')).toBe('translateY(var(--sprite-foot-offset-y)) scaleX(-1) rotate(0deg)');
    expect(dom.attributes.get('stage@data-sprite-frame')).toBe('1:1');
  });

  it('keeps a huge speed or time step from spinning the frame loop', () => {
    const { ctx } = engineWith([0, 1, 2]);
    applyConfig(ctx, { animation: { normal_speed: 1e15, normal_max_speed: 1e15 } });
    applySpriteFrameData(ctx, sheet([0, 1, 2]));
    const started = Date.now();
    updateSprite(ctx, 1e6);
    expect(Date.now() - started).toBeLessThan(1000);
    expect(ctx.state.frameIndex).toBeGreaterThanOrEqual(0);
    expect(ctx.state.frameIndex).toBeLessThan(8);
  });
});

describe('sprite sheet loading', () => {
  function deferredDetector() {
    const pending = new Map();
    const detect = (src) => new Promise((resolve, reject) => pending.set(src, { resolve, reject }));
    return { detect, pending };
  }

  it('lets the newest load win over an older one still in flight', async () => {
    const { detect, pending } = deferredDetector();
    const { ctx, dom } = createTestEngine({ world, detect });
    const older = loadSpriteSheet(ctx, 'old.webp');
    const newer = loadSpriteSheet(ctx, 'new.webp');
    pending.get('new.webp').resolve(sheet([0, 1]));
    await newer;
    pending.get('old.webp').resolve(sheet([0, 1, 2, 3]));
    await older;
    expect(ctx.state.spriteSrc).toBe('new.webp');
    expect(dom.styles.get('sprite.background-image')).toBe('url("new.webp")');
    expect(ctx.spriteSheet.framesByRow[3]).toEqual([]);
  });

  it('drops an older failure that ends after a newer success', async () => {
    const { detect, pending } = deferredDetector();
    const { ctx } = createTestEngine({ world, detect });
    const older = loadSpriteSheet(ctx, 'old.webp');
    const newer = loadSpriteSheet(ctx, 'new.webp');
    pending.get('new.webp').resolve(sheet([0]));
    await newer;
    pending.get('old.webp').reject(new Error('Failed to load old.webp'));
    await older;
    expect(ctx.state.spriteSrc).toBe('new.webp');
  });

  it('falls back to the default sheet and then to the empty frame data', async () => {
    const warnings = [];
    const detect = (src) => (src === DEFAULT_SPRITE_SRC ? Promise.reject(new Error('missing')) : Promise.resolve(sheet([])));
    const { ctx, dom } = createTestEngine({ world, detect });
    ctx.logger = { debug() {}, warn: (...args) => warnings.push(args[0]) };
    await loadSpriteSheet(ctx, 'blank.webp');
    expect(warnings).toEqual(['sprite sheet failed; falling back to default:', 'default sprite fallback detection failed:']);
    expect(ctx.state.spriteSrc).toBe(DEFAULT_SPRITE_SRC);
    expect(dom.styles.get('sprite.background-image')).toBe('url("./assets/spritesheet.webp")');
    expect(ctx.spriteSheet.framesByRow[0]).toEqual([0]);
  });

  it('picks the first avatar when the configured one is not installed and saves it', async () => {
    const loaded = [];
    const bridge = fakeBridge({
      list_avatars: () => [{ id: 'mine', path: '/data/avatars/mine/spritesheet.webp', version: 7 }],
      set_active_avatar: ({ avatarId }) => ({ avatar: { active_id: avatarId } }),
    });
    const detect = (src) => {
      loaded.push(src);
      return Promise.resolve(sheet([0]));
    };
    const { ctx } = createTestEngine({ world, bridge, detect });
    applyConfig(ctx, { avatar: { active_id: 'gone' } });
    await initializeAvatar(ctx);
    await settle();
    expect(ctx.state.activeAvatarId).toBe('duvi');
    expect(loaded).toEqual(['./assets/Duvi/spritesheet.webp']);
    expect(bridge.calls.filter(([command]) => command === 'set_active_avatar')).toEqual([
      ['set_active_avatar', { avatarId: 'duvi' }],
    ]);
  });

  it('loads an installed avatar through the file converter with its version', async () => {
    const loaded = [];
    const bridge = fakeBridge({ list_avatars: () => [{ id: 'mine', path: '/data/mine/spritesheet.webp', version: 7 }] });
    const { ctx } = createTestEngine({ world, bridge, detect: (src) => { loaded.push(src); return Promise.resolve(sheet([0])); } });
    applyConfig(ctx, { avatar: { active_id: 'mine' } });
    await initializeAvatar(ctx);
    expect(loaded).toEqual(['asset:///data/mine/spritesheet.webp?v=7']);
  });
});
