/*
 * Draws a progress line that overwrites itself through a carriage return until the last item ends
 * it with a newline. PlyProgressLine::draw jumps straight to the items that printProgress would
 * draw, keeping the next one in m_next.
 */
#include "PlyProgress.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <string_view>

void printProgress(std::ostream& out, std::string_view text, long current, long total)
{
    if (total <= 0)
        return;
    if (current == total - 1) {
        out << std::setw(3) << "[" << text << ": 100%]" << std::endl;
        return;
    }
    if (current == total || current % (total / 100 + 1) == 0) {
        const int percent = static_cast<int>(100.0f * static_cast<float>(current) / static_cast<float>(total));
        out << std::setw(3) << "[" << text << ": " << percent << "% "
            << "]" << '\r' << std::flush;
    }
}

void printProgress(std::string_view text, long current, long total)
{
    printProgress(std::cout, text, current, total);
}

void PlyProgressLine::draw(long first, long end)
{
    // The line changes at every step-th item and at the last one.
    const long step = m_total / 100 + 1;
    const long last = m_total - 1;
    // With 1000 items the step is 11: items 0, 11, 22 up to 990 are drawn, then 999 as 100%.
    for (long i = std::max(first, std::min(m_next, last)); i < end; i = std::max(i + 1, std::min(m_next, last))) {
        printProgress(m_text, i, m_total);
        m_next = (i / step + 1) * step;
    }
}
