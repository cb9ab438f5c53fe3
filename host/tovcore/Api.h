#pragma once
// The host's libraries are shared objects with default visibility; the plug-in builds with hidden visibility,
// so every host type that crosses the boundary (thrown errors above all) is marked here to keep one typeinfo.
#define TOV_API __attribute__((visibility("default")))
