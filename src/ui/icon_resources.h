#pragma once

// Registers the compiled-in pictures under ":/icons/". The resources live in a static library,
// so nothing would otherwise pull their object file into the program.
void ensureIconResources();
