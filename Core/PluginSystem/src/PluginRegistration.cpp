#include "PluginRegistration.h"

#include "PluginEntryPoints.h"
#include "PluginRegistry.h"

PluginRegistration::PluginRegistration(const std::string& name, const boost::uuids::uuid* classId,
                                       PluginFactoryFunction factory, const std::string& description,
                                       const std::string& author, int version, bool autoCreate, int instantiationHint,
                                       boost::program_options::options_description* optionGroup)
    : name(name)
    , classId(classId)
    , factory(factory)
    , description(description)
    , author(author)
    , version(version)
    , autoCreate(autoCreate)
    , instantiationHint(instantiationHint)
    , optionGroup(optionGroup)
{
    // The library's own registry: this call also links the exported entry points into every
    // library that has a registration.
    getRegistry_3436544362436345()->add(this);
}
