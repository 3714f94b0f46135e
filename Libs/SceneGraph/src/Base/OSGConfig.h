// Build configuration of the scene-graph library: symbol export and the log module name.
#pragma once

// The library is one shared object for the whole process; its classes are derived from
// in other libraries, so their symbols and type information stay visible even when a
// user of these headers builds with -fvisibility=hidden.
#define OSG_DLLEXPORT __attribute__((visibility("default")))
#define OSG_BASE_DLLMAPPING OSG_DLLEXPORT
#define OSG_SYSTEM_DLLMAPPING OSG_DLLEXPORT

// Module name handed to the log by the S*/F* log macros unless a file defines its own.
#ifndef OSG_LOG_MODULE
#define OSG_LOG_MODULE "OpenSG"
#endif
