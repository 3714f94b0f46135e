#pragma once
// Text form of 16-byte identifiers (plug-in classes, models) and name-based identifiers.

#include <boost/uuid/uuid.hpp>

#include <iosfwd>
#include <string>

namespace Util {

// Writes 36 lower-case characters with dashes after the 4th, 6th, 8th and 10th byte.
std::ostream& writeUuid(std::ostream& out, const boost::uuids::uuid& id);

// The 36-character text of writeUuid.
std::string uuidToString(const boost::uuids::uuid& id);

// Reads 32 hexadecimal digits into `result`. In the short form (35 characters) the dash before
// the last group is missing. Returns false when the text ends or holds a non-digit too early.
bool parseUuid(boost::uuids::uuid& result, const std::string& text, bool shortForm);

// parseUuid, or the nil identifier on failure; `ok` receives the outcome when given.
boost::uuids::uuid uuidFromString(const std::string& text, bool shortForm, bool* ok = nullptr);

// RFC 4122 version 5 (SHA-1) identifier of `name` in the nil namespace.
boost::uuids::uuid nameUuid(const std::string& name);

} // namespace Util
