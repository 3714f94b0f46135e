// The helper's command line, written by the calling program and read by the helper.
#include "OSGMeshImportProcess.h"

#include <cstdint>
#include <utility>

namespace OSG
{

namespace MeshImportProcess
{

namespace
{

// The arguments before the budget's.
const int CommandHead = 5;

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
    if(argc < CommandHead || !MeshImportBudget::readArgumentNumber(argv[3], 0, UINT64_MAX, read.maxFileBytes) ||
       !MeshImportBudget::readArgumentNumber(argv[4], 0, UINT64_MAX, read.logLevel) ||
       !MeshImportBudget::fromArguments(std::vector<std::string>(argv + CommandHead, argv + argc), read.budget))
        return false;
    read.model   = argv[1];
    read.handOff = argv[2];
    arguments    = read;
    return true;
}

} // namespace MeshImportProcess

} // namespace OSG
