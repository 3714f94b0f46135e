/*
 * Keeps a container's name in an attachment found under the group id of Name. Reading, setting and
 * clearing all start from findName(), where null stands for "no name". Setting a name edits the
 * attachment in place or attaches a fresh one.
 */
#include "OSGName.h"

#include "OSGLog.h"

namespace OSG
{

Name::Name() = default;

Name::Name(const Name& source) : Inherited(source) {}

Name::~Name() = default;

namespace
{
Name* findName(AttachmentContainer* container)
{
    if(container == nullptr)
        return nullptr;
    // The cast also gives null when the attachment found under this group id is not a Name.
    return dynamic_cast<Name*>(container->findAttachment(Name::getClassType().getGroupId()));
}
} // namespace

const Char8* getName(AttachmentContainer* container)
{
    Name* name = findName(container);
    return name != nullptr ? name->getName().c_str() : nullptr;
}

std::string describeForLog(const AttachmentContainer* container)
{
    if(container == nullptr)
        return "(none)";
    const Char8* name = getName(const_cast<AttachmentContainer*>(container));
    if(name != nullptr)
        return container->getType().getName() + " \"" + cutForLog(name) + "\"";
    return container->getType().getName() + " #" + std::to_string(container->getId());
}

void setName(AttachmentContainer* container, const std::string& name)
{
    if(container == nullptr)
        return;
    Name* attachment = findName(container);
    // With two or more parents an edit in place would rename the other containers too.
    if(attachment != nullptr && attachment->getMFParents()->size() <= 1)
    {
        attachment->setName(name);
        return;
    }
    NameRecPtr fresh = Name::create();
    if(fresh == nullptr)
        return;
    fresh->setName(name);
    container->addAttachment(fresh);
}

void setName(AttachmentContainer* container, const Char8* name)
{
    // A null pointer sets an empty name; it does not remove the name as clearName() does.
    setName(container, std::string(name != nullptr ? name : ""));
}

void clearName(AttachmentContainer* container)
{
    Name* attachment = findName(container);
    if(attachment != nullptr)
        container->subAttachment(attachment);
}

} // namespace OSG
