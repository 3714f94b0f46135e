#pragma once
// The progress line of a long read on standard output, redrawn in place about a hundred times.

#include <ostream>
#include <string_view>

// Writes "  [<text>: <percent>% ]" with a carriage return when `current` is a hundredth step (or
// equals `total`), and "  [<text>: 100%]" with a line end at the last item (total - 1).
void printProgress(std::ostream& out, std::string_view text, long current, long total);
void printProgress(std::string_view text, long current, long total);
