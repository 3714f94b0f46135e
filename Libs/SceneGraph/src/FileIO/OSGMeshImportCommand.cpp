// The helper's command line, written by the calling program and read by the helper.
#include "OSGMeshImportProcess.h"

#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>

namespace OSG
{

namespace MeshImportProcess
{

namespace
{

// The arguments before the budget's.
const int CommandHead = 5;

bool readCommandNumber(const char* text, UInt64& value)
{
    const char*        end  = text + std::strlen(text);
    unsigned long long read = 0;
    const auto         done = std::from_chars(text, end, read);
    value                   = static_cast<UInt64>(read);
    return done.ec == std::errc() && done.ptr == end;
}

} // namespace

std::vector<std::string> helperCommand(const std::string& helper, const HelperArguments& arguments)
{
    std::vector<std::string> command = {helper, arguments.model, arguments.handOff,
                                        std::to_string(arguments.maxFileBytes), std::to_string(arguments.logLevel)};
    for(std::string& argument : arguments.budget.toArguments())
        command.push_back(std::move(argument));
    return command;
}

bool readHelperCommand(int argc, const char* const* argv, HelperArguments& arguments)
{
    HelperArguments read;
    if(argc < CommandHead || !readCommandNumber(argv[3], read.maxFileBytes) ||
       !readCommandNumber(argv[4], read.logLevel) ||
       !MeshImportBudget::fromArguments(std::vector<std::string>(argv + CommandHead, argv + argc), read.budget))
        return false;
    read.model   = argv[1];
    read.handOff = argv[2];
    arguments    = read;
    return true;
}

} // namespace MeshImportProcess

} // namespace OSG
