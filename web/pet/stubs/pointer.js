// Pointer handling: the least the engine needs until pointer handling is built.
export function handlePointerDown() {}
export function handlePointerMove() {}
export function handlePointerUp() {}
export function handleContextMenu() {}
export function handleWheel() {}
export function handleGlobalPointer() {}
