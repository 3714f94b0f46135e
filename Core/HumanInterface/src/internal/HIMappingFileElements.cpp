#include "HIMappingFileElements.h"

#include "StringUtil.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace HI {

namespace {

// Tag names in messages: a hostile file may hold names of any length.
std::string quoted(const std::string& name)
{
    return "'" + Util::shortenText(name, 64, 2) + "'";
}

std::string quotedClosing(const std::string& name)
{
    return "'</" + Util::shortenText(name, 64, 2) + ">'";
}

// The name a tag's text (between '<' and '>') starts with.
std::string tagName(const std::string& text, std::size_t begin, std::size_t end)
{
    std::size_t at = begin;
    while (at < end && std::strchr(" \t\r\n/", text[at]) == nullptr)
        ++at;
    return text.substr(begin, at - begin);
}

} // namespace

void MappingFileElements::scan(const std::string& text)
{
    names.clear();
    next = 0;
    faultyClosing = None;
    fault.clear();
    // The open elements: their names, and their indices in `names` (AtRoot for the archive's own).
    std::vector<std::pair<std::string, std::size_t>> open;
    std::size_t at = 0;
    // A tag runs from '<' to the first '>', as the archive reads it.
    for (std::size_t lt; (lt = text.find('<', at)) != std::string::npos;) {
        const std::size_t gt = text.find('>', lt + 1);
        if (gt == std::string::npos)
            break;
        at = gt + 1;
        const char kind = lt + 1 < gt ? text[lt + 1] : '\0';
        if (kind == '?' || kind == '!')
            continue;
        if (kind == '/') {
            const std::string name = tagName(text, lt + 2, gt);
            if (open.empty()) {
                faultyClosing = AtRoot;
                fault = "the closing tag " + quotedClosing(name) + " closes no element";
                return;
            }
            // The lengths first: the names are compared only when they are as long.
            const std::string& element = open.back().first;
            if (name.size() != element.size() || std::memcmp(name.data(), element.data(), name.size()) != 0) {
                faultyClosing = open.back().second;
                fault = "the element " + quoted(element) + " is closed by " + quotedClosing(name);
                return;
            }
            open.pop_back();
            continue;
        }
        std::string name = tagName(text, lt + 1, gt);
        // The root element is the archive's own.
        std::size_t index = AtRoot;
        if (!open.empty()) {
            index = names.size();
            names.push_back(name);
        }
        if (text[gt - 1] != '/')
            open.emplace_back(std::move(name), index);
    }
}

std::size_t MappingFileElements::expect(const char* name)
{
    if (next >= names.size())
        throw std::runtime_error("the element " + quoted(name) + " is missing");
    const std::string& found = names[next];
    const std::size_t length = std::strlen(name);
    if (found.size() != length || std::memcmp(found.data(), name, length) != 0)
        throw std::runtime_error("it has the element " + quoted(found) + " where " + quoted(name) + " belongs");
    return next++;
}

void MappingFileElements::closed(std::size_t index) const
{
    if (index == faultyClosing)
        throw std::runtime_error(fault);
}

void MappingFileElements::finished() const
{
    if (faultyClosing == AtRoot)
        throw std::runtime_error(fault);
}

} // namespace HI
