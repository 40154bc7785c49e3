// Pointer handling: the least the engine needs until the pointer issue lands.
export function handlePointerDown() {}
export function handlePointerMove() {}
export function handlePointerUp() {}
export function handleContextMenu() {}
export function handleWheel() {}
export function handleGlobalPointer() {}
