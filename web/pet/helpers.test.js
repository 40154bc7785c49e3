import { describe, expect, it } from 'vitest';
import { createTestEngine, scriptedRandom } from './test-support.js';
import {
  applyConfig, initializePosition, maxRenderedAvatarScale, quibHeight, quibWidth, truncatedGaussian,
} from './helpers.js';

const world = (width, height) => ({ left: 0, top: 0, width, height });

describe('applyConfig', () => {
  const bubbleProperties = [
    '--bubble-padding-y', '--bubble-padding-x', '--bubble-radius', '--bubble-font-size', '--bubble-progress-inset',
    '--bubble-progress-bottom', '--bubble-progress-height', '--bubble-progress-padding', '--bubble-arrow-y',
    '--bubble-arrow-side', '--bubble-arrow-border', '--bubble-arrow-fill', '--bubble-arrow-border-offset',
    '--bubble-arrow-fill-offset',
  ];
  it.each([
    [0.7, 12, [12.6, 14, 12.6, 12, 7, 4.9, 2.1, 7, 23.8, 7, 9.1, 8.4, -9.1, -7.7], 165.2, 61.6],
    [1.5, 20, [27, 30, 27, 20, 15, 10.5, 4.5, 15, 51, 15, 19.5, 18, -19.5, -16.5], 354, 132],
  ])('writes the bubble metrics for scale %s', (scale, textSize, expected, width, minHeight) => {
    const { ctx, dom } = createTestEngine({ world: world(1920, 1080) });
    applyConfig(ctx, { layout: { bubble_scale: scale, bubble_text_size: textSize }, animation: { teleport_ms: 800 } });
    bubbleProperties.forEach((name, index) => {
      const value = dom.rootProperties.get(name);
      expect(value.endsWith('px')).toBe(true);
      expect(parseFloat(value)).toBeCloseTo(expected[index], 9);
    });
    expect(dom.rootProperties.get('--teleport-duration')).toBe('800ms');
    expect(ctx.LAYOUT.bubbleWidth).toBeCloseTo(width, 9);
    expect(ctx.LAYOUT.bubbleHeight).toBeCloseTo(minHeight, 9);
    expect(parseFloat(dom.styles.get('bubble.width'))).toBeCloseTo(width, 9);
    expect(parseFloat(dom.styles.get('bubble.min-height'))).toBeCloseTo(minHeight, 9);
  });

  it('writes exact values at scale 1.5', () => {
    const { ctx, dom } = createTestEngine({ world: world(1920, 1080) });
    applyConfig(ctx, { layout: { bubble_scale: 1.5 } });
    expect(dom.rootProperties.get('--bubble-padding-x')).toBe('30px');
    expect(dom.rootProperties.get('--bubble-arrow-fill-offset')).toBe('-16.5px');
  });

  it('turns a pet facing the old base to the new base, and leaves one facing against it', () => {
    const { ctx } = createTestEngine({ world: world(1920, 1080) });
    ctx.state.facing = 1;
    applyConfig(ctx, { avatar: { base_facing: 'left' } });
    expect(ctx.state.facing).toBe(-1);
    const other = createTestEngine({ world: world(1920, 1080) }).ctx;
    other.state.facing = -1;
    applyConfig(other, { avatar: { base_facing: 'left' } });
    expect(other.state.facing).toBe(-1);
  });

  it('resets the frame record when the grid changes, and caps a hand-edited huge grid', () => {
    const { ctx } = createTestEngine({ world: world(1920, 1080) });
    ctx.spriteSheet.framesByRow = [[0, 1, 2], [0, 1], [], [], [], [], [], [], []];
    applyConfig(ctx, { frame: { columns: 7 } });
    expect(ctx.spriteSheet.framesByRow[0]).toEqual([0]);
    expect(ctx.spriteSheet.columns).toBe(7);
    applyConfig(ctx, { frame: { columns: 1e9, rows: 1e12 } });
    expect(ctx.FRAME.columns).toBe(64);
    expect(ctx.FRAME.rows).toBe(64);
    expect(ctx.spriteSheet.framesByRow).toHaveLength(64);
  });

  it('takes the active avatar unless asked to keep it', () => {
    const { ctx } = createTestEngine({ world: world(1920, 1080) });
    applyConfig(ctx, { avatar: { active_id: 'dazo' } });
    expect(ctx.state.activeAvatarId).toBe('dazo');
    applyConfig(ctx, { avatar: { active_id: '' } });
    expect(ctx.state.activeAvatarId).toBe('verovi');
    applyConfig(ctx, { avatar: { active_id: 'duvi' } }, { keepActiveAvatar: true });
    expect(ctx.state.activeAvatarId).toBe('verovi');
  });
});

describe('pet size', () => {
  it.each([
    ['size 4 on 1280 x 720 is capped by the screen', world(1280, 720), 4, 672 / 208],
    ['the default size on a large screen', world(1920, 1080), 0.8, 0.8],
    ['a screen smaller than a frame caps at 1', world(150, 150), 1, 1],
    ['a size below 1 on a tiny screen is kept', world(150, 150), 0.5, 0.5],
  ])('%s', (_, w, size, scale) => {
    const { ctx } = createTestEngine({ world: w });
    applyConfig(ctx, { avatar: { size } });
    expect(quibWidth(ctx)).toBeCloseTo(192 * scale, 9);
    expect(quibHeight(ctx)).toBeCloseTo(208 * scale, 9);
  });

  it('never caps below one frame', () => {
    const { ctx } = createTestEngine({ world: world(10, 10) });
    expect(maxRenderedAvatarScale(ctx)).toBe(1);
  });

  it('writes the pet size and the background size of the sheet', () => {
    const { ctx, dom } = createTestEngine({ world: world(1920, 1080) });
    applyConfig(ctx, {});
    expect(parseFloat(dom.rootProperties.get('--quib-width'))).toBeCloseTo(153.6, 9);
    expect(parseFloat(dom.rootProperties.get('--quib-height'))).toBeCloseTo(166.4, 9);
    const [bw, bh] = dom.styles.get('sprite.background-size').split(' ').map(parseFloat);
    expect(bw).toBeCloseTo(153.6 * 8, 6);
    expect(bh).toBeCloseTo(166.4 * 9, 6);
  });
});

describe('spawn position', () => {
  it.each([
    [1000, 180],
    [100, 32],
    [4000, 240],
  ])('a %s px wide world spawns at left + %s on the floor, walking right', (width, offset) => {
    const { ctx } = createTestEngine({ world: { left: 50, top: 10, width, height: 900 } });
    initializePosition(ctx);
    expect(ctx.state.x).toBeCloseTo(50 + offset, 9);
    expect(ctx.state.y).toBeCloseTo(910 - quibHeight(ctx), 9);
    expect(ctx.state.facing).toBe(1);
    expect(ctx.state.vx).toBe(118);
    expect(ctx.state.targetVx).toBe(110);
  });
});

describe('truncatedGaussian', () => {
  it('uses sigma 1 at least and clamps the ninth draw after eight misses', () => {
    // u near 1 and v = 0 give a normal draw close to 0: eight misses of the range 10..20, then 10.
    const draws = Array.from({ length: 18 }, (_, i) => (i % 2 === 0 ? 0.999 : 0.25));
    const random = scriptedRandom([...draws]);
    const { ctx } = createTestEngine({ random });
    expect(truncatedGaussian(ctx, 0, 0.5, 10, 20)).toBe(10);
    expect(random.remaining()).toBe(0);
  });

  it('returns min at once for an empty range', () => {
    const random = scriptedRandom([]);
    const { ctx } = createTestEngine({ random });
    expect(truncatedGaussian(ctx, 5, 3, 5, 5)).toBe(5);
  });

  it('takes the first draw inside the range', () => {
    // u = e^-0.5 and v = 0 give exactly +1; with sigma 3 around 5 that is 8.
    const random = scriptedRandom([Math.exp(-0.5), 1e-12]);
    const { ctx } = createTestEngine({ random });
    expect(truncatedGaussian(ctx, 5, 3, 0, 10)).toBeCloseTo(8, 6);
  });

  it('redraws a uniform that is exactly zero', () => {
    const random = scriptedRandom([0, Math.exp(-0.5), 0, 1e-12]);
    const { ctx } = createTestEngine({ random });
    expect(truncatedGaussian(ctx, 0, 1, -5, 5)).toBeCloseTo(1, 6);
  });
});
