/*
 * Wraps a single ConfigWidget as a plug-in: the constructor creates the page and contributes it,
 * and the destructor deletes it.
 */
#include "Bindsmith.h"

#include "ConfigWidget.h"
#include "IKernel.h"

namespace HI {

const boost::uuids::uuid& Bindsmith::classId()
{
    static const boost::uuids::uuid id = {
        {0xf4, 0x8e, 0xee, 0x99, 0x66, 0x9b, 0x4c, 0xb8, 0xba, 0x41, 0x19, 0x17, 0x69, 0x41, 0xc2, 0x75}};
    return id;
}

// A null kernel is accepted: the page then gets neither event system nor registry and stays empty.
Bindsmith::Bindsmith(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
    : QtInteraction()
    , Plugin(registration, kernel, info)
    , m_configWidget(new ConfigWidget(kernel ? kernel->getEventSystem() : nullptr,
                                      kernel ? kernel->getInputMapperRegistry() : nullptr, nullptr))
{
    addWidget(m_configWidget, 0);
}

Bindsmith::~Bindsmith()
{
    delete m_configWidget;
}

} // namespace HI
