#pragma once
// Reading the program's options: command line, optional response file, then "config.ini"; and
// writing the explicitly set ones back to "config.ini".

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

#include <iosfwd>
#include <string>

class PluginRegistry;

namespace Util {
class RefusedFiles;
}

namespace ProgramOptions {

enum class Outcome
{
    Continue, // options read; start-up goes on
    Help,     // "help" was given: the description was printed, end with exit code 0
    Error,    // a parse error was logged: end with exit code 1
};

// Adds "response-file", "debug" and "help,h", then the option group of every registered
// plug-in class, in registry order.
void addStandardOptions(boost::program_options::options_description& description, const PluginRegistry& registry);

// Command line first, then the response file (when named), then `configFile`. The first
// explicit value of an option wins. Both files are read only when they are regular files of at
// most Util::RegularFile::MaxSettingsBytes; anything else is reported and skipped. "response-file"
// is dropped from the result and "debug" is marked as a default so neither is written back.
// `configFile` is noted in `refused` when it is there but not read (or not parsed).
Outcome read(const boost::program_options::options_description& description, int argc, char** argv,
             const std::string& configFile, boost::program_options::variables_map& options, std::ostream& helpOut,
             Util::RefusedFiles* refused = nullptr);

// Writes every option not marked as a default, sorted by key, one "key=value" line each.
// Values that could not be read back (a line break or '#') and values of unsupported types are
// logged and left out. The file is replaced whole or not at all (Util::AtomicFile), and only
// when it is a regular file; a file noted in `refused` is first kept beside it (logged). False
// when it cannot be written; the previous file is then kept.
bool writeConfigFile(const boost::program_options::variables_map& options, const std::string& configFile,
                     const Util::RefusedFiles* refused = nullptr);

} // namespace ProgramOptions
