#pragma once
// The progress line of a long read on standard output, redrawn in place about a hundred times.

#include <ostream>
#include <string_view>

// Writes "  [<text>: <percent>% ]" with a carriage return when `current` is a hundredth step (or
// equals `total`), and "  [<text>: 100%]" with a line end at the last item (total - 1).
void printProgress(std::ostream& out, std::string_view text, long current, long total);
void printProgress(std::string_view text, long current, long total);

// The progress line of a read that takes its items in order, one at a time or in runs: drawn at the
// items where a call of printProgress for every item draws it, without a division per item.
class PlyProgressLine
{
public:
    explicit PlyProgressLine(const char* text = "", long total = 0)
        : m_text(text)
        , m_total(total)
    {}

    // Items first .. end - 1 were read.
    void advance(long first, long end)
    {
        if (end > m_next || end >= m_total) // else the line stays as it is
            draw(first, end);
    }

private:
    void draw(long first, long end);

    const char* m_text;
    long m_total;
    long m_next = 0; // the next item at which the line changes, the last one aside
};
