// Opening a PLY "file" that is already in memory: for the parser's own tests and fuzzing.
#pragma once

#include "PlyParser.h"

#include <cstddef>

// Like ply_open, over size bytes at data, which must outlive the handle. With a block size the bytes
// are copied through a buffer of that size, as from a file, so that small inputs cross block borders.
p_ply ply_open_memory(const void* data, std::size_t size, p_ply_error_cb error_cb, long idata, void* pdata,
                      std::size_t block_size = 0);
