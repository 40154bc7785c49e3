// The shared page modules the engine reads: configuration, avatar catalogue and sprite-sheet frames.
export * from '../shared/config.js';
export * from '../shared/avatar.js';
export * from '../shared/spritesheet.js';
