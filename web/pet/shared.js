// The shared page modules the engine reads: configuration, avatar catalogue and sprite-sheet frames.
export * from '../shared/config.js';
export * from './deps/avatar.js';
export * from './deps/spritesheet.js';
