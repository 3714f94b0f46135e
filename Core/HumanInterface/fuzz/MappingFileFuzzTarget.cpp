// Fuzz target over the input mappings' file reader: the input is written to a file and loaded
// into a mapper with the actions the seeds name. The reader must bound what a file can make it
// do (a list count beyond what the file holds, bindings of any value), and whatever it applied
// must come back unchanged from a save and a load into a second mapper.
#include "ActionHandler.h"
#include "HIInputMapper.h"
#include "TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class Handler : public HI::ActionHandler
{
public:
    Handler()
        : HI::ActionHandler("OSGViewerWindow")
    {}
};

struct Rig
{
    VyrTest::TempDir folder;
    Handler handler;
    std::string input = folder.file("input.xml");
    std::string saved = folder.file("saved.xml");

    std::vector<HI::ActionDescription> actions()
    {
        return {{0, "toggle wireframe", HI::ActionDescription::Plain, &handler},
                {1, "toggle statistics", HI::ActionDescription::Plain, &handler},
                {2, "rotate", HI::ActionDescription::Continuous, &handler}};
    }
};

std::vector<std::pair<HI::InputEvent, HI::InputEvent>> bindingsOf(HI::InputMapper& mapper)
{
    std::vector<std::pair<HI::InputEvent, HI::InputEvent>> result;
    for (const auto& action : mapper.getActions())
        result.emplace_back(action.primary, action.secondary);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Removed with the process's static objects when the fuzzer ends.
    static Rig rig;
    {
        std::ofstream out(rig.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return 0;
    }
    HI::InputMapper mapper(nullptr, nullptr, &rig.handler, rig.actions());
    mapper.loadBindings(rig.input);
    mapper.saveBindings(rig.saved);
    HI::InputMapper again(nullptr, nullptr, &rig.handler, rig.actions());
    again.loadBindings(rig.saved);
    if (bindingsOf(again) != bindingsOf(mapper))
        std::abort();
    return 0;
}
