#pragma once
// Visibility marks for code that crosses a library boundary.
//
// The Core libraries are built with hidden symbols so every deliverable keeps its own copy of
// their globals. Two things must still be seen across libraries:
//  - the plug-in entry points, looked up by name with dlsym (VYR_EXPORT_C);
//  - interfaces the host finds on plug-in objects by dynamic_cast, whose type identity must be
//    the same in every library (VYR_INTERFACE on the class).

#if defined(__GNUC__)
#define VYR_INTERFACE __attribute__((visibility("default")))
#define VYR_EXPORT_C extern "C" __attribute__((visibility("default")))
#else
#define VYR_INTERFACE
#define VYR_EXPORT_C extern "C"
#endif
