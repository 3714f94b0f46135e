#pragma once
// Routes the scene-graph library's log into the application log: each piece is re-logged with
// the prefix "OpenSG " at the level its level name gives (LOG and NOTICE as INFO, FATAL, WARNING as
// WARN); debugging and information pieces are dropped.

#include "OSGBaseTypes.h"

namespace OSGU {

// Sets the log buffer's callback (pieces held so far stay held) and switches the log to buffer
// output, creating the log first when needed.
void installOpenSGLogRedirection();

// Switches the log back to standard error and removes the callback.
void removeOpenSGLogRedirection();

// The callback: `text` is one piece of `size` characters; `clientData` is not used.
void openSGLogCallback(const OSG::Char8* text, OSG::Int32 size, void* clientData);

} // namespace OSGU
