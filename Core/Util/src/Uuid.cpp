/*
 * Converts identifiers between 16 bytes and hexadecimal text, and derives them from names. Both
 * directions go through the bytes in order, high digit first. The parser reports failure by its
 * result, which uuidFromString turns into a nil identifier.
 */
#include "Uuid.h"

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/nil_generator.hpp>

#include <ostream>
#include <sstream>

namespace Util {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isSeparatorPosition(std::size_t pos, bool shortForm)
{
    // With the last dash missing, position 23 of the short form already holds a digit and must not
    // be skipped.
    return pos == 8 || pos == 13 || pos == 18 || (!shortForm && pos == 23);
}

} // namespace

std::ostream& writeUuid(std::ostream& out, const boost::uuids::uuid& id)
{
    static const char digits[] = "0123456789abcdef";
    // 32 digits, 4 dashes and the closing zero.
    char text[37];
    std::size_t pos = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        text[pos++] = digits[id.data[i] >> 4];
        text[pos++] = digits[id.data[i] & 0x0f];
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text[pos++] = '-';
    }
    text[pos] = '\0';
    return out << text;
}

std::string uuidToString(const boost::uuids::uuid& id)
{
    std::ostringstream out;
    writeUuid(out, id);
    return out.str();
}

bool parseUuid(boost::uuids::uuid& result, const std::string& text, bool shortForm)
{
    std::size_t pos = 0;
    for (std::size_t byte = 0; byte < 16; ++byte) {
        int nibbles[2];
        for (int& nibble : nibbles) {
            // Skipping goes by position: 32 digits without dashes lose some here, run out early
            // and fail.
            if (pos < text.size() && isSeparatorPosition(pos, shortForm)
                && static_cast<unsigned char>(text[pos]) <= 127)
                ++pos;
            if (pos >= text.size())
                return false;
            nibble = hexValue(text[pos++]);
            if (nibble < 0)
                return false;
        }
        // The digits '4' and 'f' give 0x4f. Bytes stored before a later failure stay in `result`.
        result.data[byte] = static_cast<std::uint8_t>(nibbles[0] << 4 | nibbles[1]);
    }
    return true;
}

boost::uuids::uuid uuidFromString(const std::string& text, bool shortForm, bool* ok)
{
    boost::uuids::uuid id = boost::uuids::nil_uuid();
    const bool parsed = parseUuid(id, text, shortForm);
    // A failed parse may have filled the first bytes, so they are wiped here.
    if (!parsed)
        id = boost::uuids::nil_uuid();
    if (ok)
        *ok = parsed;
    return id;
}

boost::uuids::uuid nameUuid(const std::string& name)
{
    // The namespace is fixed, so equal names give equal identifiers; another one would change them
    // all.
    boost::uuids::name_generator_sha1 generator(boost::uuids::nil_uuid());
    return generator(name.data(), name.size());
}

} // namespace Util
