#pragma once
#if defined(_WIN32)
// The host's libraries are DLLs that export every symbol, and the linker imports what another binary uses
// from them (mingw's auto-import): one typeinfo per type either way, so no mark is needed.
#define TOV_API
#else
// The host's libraries are shared objects with default visibility; the plug-in builds with hidden visibility,
// so every host type that crosses the boundary (thrown errors above all) is marked here to keep one typeinfo.
#define TOV_API __attribute__((visibility("default")))
#endif
