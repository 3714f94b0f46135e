#include "ProgramOptions.h"

#include "AtomicFile.h"
#include "Logger.h"
#include "PluginRegistration.h"
#include "PluginRegistry.h"
#include "RefusedFiles.h"
#include "RegularFile.h"

#include <boost/core/demangle.hpp>
#include <boost/program_options/parsers.hpp>

#include <ostream>
#include <sstream>
#include <vector>

namespace po = boost::program_options;

namespace ProgramOptions {

namespace {

std::vector<std::string> splitWords(const std::string& text)
{
    // Blank, line feed, carriage return and tab separate words; there is no quoting.
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// The whole content of one of the program's own files, read only when it is a regular file of
// bounded size: a named pipe would block the start for good, a link to an endless device would
// be read until memory runs out. False with `error` naming the file and the reason.
bool readSettingsFile(const std::string& path, std::string& text, std::string& error)
{
    return Util::RegularFile::read(path, Util::RegularFile::MaxSettingsBytes, text, error);
}

// A parse or notification error: logged, ends the start-up with exit code 1.
template <class Step>
bool guarded(const char* prefix, Step step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        VLOG_ERROR << prefix << e.what() << "\n";
    }
    return false;
}

// The parser keeps a bare word as a positional value that no option takes, and storing
// drops it silently: refuse it like an option the program does not define.
po::parsed_options refusingBareWords(po::parsed_options parsed)
{
    for (const po::option& option : parsed.options) {
        if (!option.string_key.empty() || option.original_tokens.empty())
            continue;
        const std::string& word = option.original_tokens.front();
        std::string message = "unrecognised option '" + word + "'";
        if (parsed.description && parsed.description->find_nothrow("loadFile", false))
            message += " (a file to open is given as --loadFile " + word + ")";
        throw po::error(message);
    }
    return parsed;
}

bool readResponseFile(const po::options_description& description, po::variables_map& options)
{
    const std::string fileName = options["response-file"].as<std::string>();
    options.erase("response-file");
    std::string text;
    std::string error;
    if (!readSettingsFile(fileName, text, error)) {
        VLOG_ERROR << "Could not open response-file " << fileName << " (" << error << ")";
        return true;
    }
    const bool ok = guarded("Error in response file: ", [&] {
        po::store(refusingBareWords(po::command_line_parser(splitWords(text)).options(description).run()), options);
        po::notify(options);
    });
    options.erase("response-file"); // a response file naming another one is not written back
    return ok;
}

bool readConfigFile(const po::options_description& description, const std::string& configFile,
                    po::variables_map& options, Util::RefusedFiles& refused)
{
    std::string text;
    std::string error;
    if (!readSettingsFile(configFile, text, error)) {
        // A first start has none; anything else in its place is worth a word, which says why it is
        // not read (the file was there, and may well have been opened).
        if (Util::RegularFile::exists(configFile)) {
            VLOG_WARN << "the options of " << configFile << " are not read: " << error << "\n";
            refused.add(configFile);
        } else {
            VLOG_INFO << "could not open " << configFile << " for reading\n";
        }
        return true;
    }
    VLOG_INFO << "reading config file " << configFile << "\n";
    std::istringstream in(text);
    po::parsed_options parsed(&description);
    if (!guarded("Error in config file: ", [&] {
            parsed = po::parse_config_file(in, description, true);
            po::store(parsed, options);
            po::notify(options);
        })) {
        refused.add(configFile);
        return false;
    }
    refused.remove(configFile);
    for (const po::option& option : parsed.options)
        if (options.count(option.string_key) == 0)
            VLOG_WARN << "Unknown option " << option.string_key << " encountered in config file\n";
    return true;
}

// The text of a value as written back; false for a type that cannot be written.
bool formatValue(const boost::any& value, std::string& text)
{
    std::ostringstream out;
    if (const std::string* s = boost::any_cast<std::string>(&value))
        out << *s;
    else if (const bool* b = boost::any_cast<bool>(&value))
        out << (*b ? "1" : "0");
    else if (const int* i = boost::any_cast<int>(&value))
        out << *i;
    else if (const unsigned* u = boost::any_cast<unsigned>(&value))
        out << *u;
    else if (const float* f = boost::any_cast<float>(&value))
        out << *f;
    else if (const double* d = boost::any_cast<double>(&value))
        out << *d;
    else
        return false;
    text = out.str();
    return true;
}

} // namespace

void addStandardOptions(po::options_description& description, const PluginRegistry& registry)
{
    description.add_options()("response-file", po::value<std::string>(),
                              "optional file for additional (lengthy) command line options")(
        "debug", po::bool_switch()->default_value(false), "show debug gui elements")("help,h",
                                                                                     "Display this information");
    for (const PluginRegistration* registration : registry)
        if (registration->optionGroup)
            description.add(*registration->optionGroup);
}

Outcome read(const po::options_description& description, int argc, char** argv, const std::string& configFile,
             po::variables_map& options, std::ostream& helpOut, Util::RefusedFiles* refused)
{
    Util::RefusedFiles unused;
    bool help = false;
    if (!guarded("Error: ", [&] {
            po::store(refusingBareWords(po::parse_command_line(argc, argv, description)), options);
            help = options.count("help") > 0;
            if (!help)
                po::notify(options);
        }))
        return Outcome::Error;
    if (help) {
        helpOut << description << std::endl;
        return Outcome::Help;
    }
    if (options.count("response-file") && !readResponseFile(description, options))
        return Outcome::Error;
    if (!readConfigFile(description, configFile, options, refused ? *refused : unused))
        return Outcome::Error;

    // Readable by every module, never written back.
    if (options.count("debug")) {
        const bool debug = options["debug"].as<bool>();
        static_cast<std::map<std::string, po::variable_value>&>(options)["debug"] = po::variable_value(debug, true);
    }
    return Outcome::Continue;
}

bool writeConfigFile(const po::variables_map& options, const std::string& configFile, const Util::RefusedFiles* refused)
{
    const Util::RefusedFiles none;
    VLOG_INFO << "writing config file " << configFile << "\n";
    std::string error;
    Util::AtomicFile file;
    if (!file.open(configFile, error)) {
        VLOG_ERROR << "could not open " << configFile << " for writing\n";
        VLOG_ERROR << error << "\n";
        return false;
    }
    std::ostringstream out;
    for (const auto& [key, value] : options) {
        if (value.defaulted())
            continue;
        std::string text;
        if (!formatValue(value.value(), text)) {
            VLOG_ERROR << "unsupported configuration value type " << boost::core::demangle(value.value().type().name())
                       << "\n";
            continue;
        }
        // Such a value would end its line early or be cut at the comment sign when read back.
        if (text.find_first_of("\n\r#") != std::string::npos) {
            VLOG_ERROR << "value of " << key << " not written to the config file: it holds a line break or '#'\n";
            continue;
        }
        out << key << "=" << text << "\n";
    }
    // Whole or not at all: a cut file would end every later start with an error. A file refused at
    // the start is kept beside it: it may hold the user's options with one typo.
    const std::string content = out.str();
    std::string warning;
    const bool written =
        file.write(content.data(), content.size(), error) && (refused ? *refused : none).commit(file, warning, error);
    if (!warning.empty())
        VLOG_WARN << warning << "\n";
    if (!written) {
        VLOG_ERROR << "could not write " << configFile << ": " << error << "; the previous file is kept\n";
        return false;
    }
    return true;
}

} // namespace ProgramOptions
