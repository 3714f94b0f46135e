/*
 * Rebuilds a scene from the containers and pointers a reader hands over. Containers come first,
 * with the root at index 0; pointers are then checked against them and queued as index + 1, with 0
 * for null. The finish call checks the queued pointers and the images, and only then sets the
 * pointers through copyFromBin, with an id mapper installed in the factory. The first failure is
 * logged and latched in _failed, after which nothing more is added and finish returns null.
 */
#include "OSGNativeSceneBuilder.h"

#include "OSGContainerIdMapper.h"
#include "OSGFieldContainerFactory.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGNativeNesting.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace OSG
{

// Maps the ids the builder writes for its pointers (container index + 1) to the ids of
// the created containers while copyFromBin resolves them.
class NativeSceneBuilder::IdMapper : public ContainerIdMapper
{
  public:
    explicit IdMapper(const std::vector<FieldContainerRecPtr>& containers) : _containers(containers) {}

    UInt32 map(UInt32 uiId) const override
    {
        // Null pointers are written as 0 and stay 0. With three containers, 3 gives the id of
        // _containers[2], while 4 is out of range and gives 0.
        if(uiId == 0 || uiId > _containers.size())
            return 0;
        return _containers[uiId - 1]->getId();
    }

  private:
    const std::vector<FieldContainerRecPtr>& _containers;
};

namespace
{

// Installs a mapper in the container factory for the lifetime of the object.
class ScopedIdMapper
{
  public:
    // The destructor puts the previous mapper back even when copyFromBin throws, so the factory
    // does not keep a pointer to a mapper that has gone out of scope.
    explicit ScopedIdMapper(ContainerIdMapper* mapper) : _previous(FieldContainerFactory::the()->getMapper())
    {
        FieldContainerFactory::the()->setMapper(mapper);
    }
    ~ScopedIdMapper() { FieldContainerFactory::the()->setMapper(_previous); }

  private:
    ContainerIdMapper* _previous;
};

std::string describe(const FieldContainerType& type, UInt32 fileId)
{
    std::ostringstream text;
    text << type.getName() << " @" << fileId;
    return text.str();
}

} // namespace

NativeSceneBuilder::NativeSceneBuilder(const Char8* format, const std::string& source)
    : _format(format), _source(source), _failed(false), _sequentialIds(true)
{}

NativeSceneBuilder::~NativeSceneBuilder() = default;

bool NativeSceneBuilder::fail(const std::string& message)
{
    // Only the first message is logged, and _failed stays set from then on. The result is false so
    // that a caller can report and return in one statement.
    if(!_failed)
        SWARNING << _format << ": " << _source << ": " << message << endLog;
    _failed = true;
    return false;
}

const FieldContainerType* NativeSceneBuilder::findCreatableType(const std::string& typeName)
{
    const FieldContainerType* type = FieldContainerFactory::the()->findType(typeName.c_str());
    if(type == nullptr)
    {
        fail("the type \"" + cutForLog(typeName) + "\" is unknown to this program");
        return nullptr;
    }
    if(type->isAbstract() || type->getPrototype() == nullptr)
    {
        fail("the type \"" + cutForLog(typeName) + "\" is abstract");
        return nullptr;
    }
    return type;
}

void NativeSceneBuilder::reserve(SizeT count)
{
    _containers.reserve(count);
    _fileIds.reserve(count);
}

// As long as the ids run 1, 2, 3 in the order of adding, the index is id - 1 and no map is needed.
// Once that order breaks, _indexOfId holds the ids of all containers added.
bool NativeSceneBuilder::findIndex(UInt32 fileId, UInt32& index) const
{
    if(_sequentialIds)
    {
        if(fileId == 0 || fileId > _containers.size())
            return false;
        index = fileId - 1;
        return true;
    }
    auto it = _indexOfId.find(fileId);
    if(it == _indexOfId.end())
        return false;
    index = it->second;
    return true;
}

bool NativeSceneBuilder::addContainer(const FieldContainerType& type, UInt32 fileId)
{
    if(_failed)
        return false;
    if(fileId == 0)
        return fail("the container " + describe(type, fileId) + " has the id 0");
    // finish casts container 0 to a Node and returns it as the scene, so the type of the root is
    // settled here.
    if(_containers.empty() && !type.isDerivedFrom(Node::getClassType()))
        return fail("the first container (the root) is a " + type.getName() + ", not a Node");

    UInt32 index = static_cast<UInt32>(_containers.size());
    // The first id out of sequence switches to the map for good, and the ids seen so far are
    // entered in it. With the ids 1, 2, 7 the third container has index 2 but not id 3, so 1 -> 0
    // and 2 -> 1 are entered here and 7 -> 2 just below.
    if(_sequentialIds && fileId != index + 1)
    {
        _sequentialIds = false;
        for(UInt32 i = 0; i < index; ++i)
            _indexOfId.emplace(_fileIds[i], i);
    }
    // A repeated id cannot slip through the sequential mode: it differs from index + 1, so the map
    // has been filled by now and the insertion fails.
    if(!_sequentialIds && !_indexOfId.emplace(fileId, index).second)
        return fail("the id @" + std::to_string(fileId) + " is used by two containers");

    FieldContainerRecPtr container(type.createContainer());
    if(container == nullptr)
        return fail("a " + type.getName() + " could not be created");
    _containers.push_back(container);
    _fileIds.push_back(fileId);
    return true;
}

// Both ends must have been added before: containerIndex has to be a valid index, and a target id
// not yet known is an error, not a forward reference. The address of field is queued, so the field
// must live until finish is done.
bool NativeSceneBuilder::addPointers(UInt32 containerIndex, const NativeField& field, const UInt32* fileIds,
                                     const UInt16* bindings, UInt32 count)
{
    if(_failed)
        return false;
    FieldContainer* owner = _containers[containerIndex].get();
    if(field.kind == NativeFieldKind::SinglePointer && count != 1)
        return fail("the single field " + field.desc->getName() + " of " +
                    describe(owner->getType(), _fileIds[containerIndex]) + " holds " + std::to_string(count) +
                    " values");

    // The targets of all fields share one flat array, and begin and count mark the slice of this
    // field. If five targets are queued already, a field with two of them gets slots 5 and 6.
    // _bindings runs parallel, with 0 where the caller gives none, so both arrays must grow
    // together.
    PendingPointers pending{containerIndex, &field, _targets.size(), count};
    for(UInt32 i = 0; i < count; ++i)
    {
        UInt32 target = 0;
        if(fileIds[i] != 0)
        {
            UInt32 index = 0;
            if(!findIndex(fileIds[i], index))
                return fail("the field " + field.desc->getName() + " of " +
                            describe(owner->getType(), _fileIds[containerIndex]) + " refers to @" +
                            std::to_string(fileIds[i]) + ", which the file does not hold");
            const FieldContainerType& targetType = _containers[index]->getType();
            if(!targetType.isDerivedFrom(*field.target))
                return fail("the field " + field.desc->getName() + " of " +
                            describe(owner->getType(), _fileIds[containerIndex]) + " takes a " +
                            field.target->getName() + ", not the " + describe(targetType, fileIds[i]));
            target = index + 1;
        }
        else if(field.kind == NativeFieldKind::Attachments)
            return fail("the attachments of " + describe(owner->getType(), _fileIds[containerIndex]) +
                        " hold a null entry");
        _targets.push_back(target);
        _bindings.push_back(bindings != nullptr ? bindings[i] : 0);
    }
    _pending.push_back(pending);
    return true;
}

bool NativeSceneBuilder::checkChildren()
{
    std::vector<UInt8> linked(_containers.size(), 0);
    for(const PendingPointers& pending : _pending)
    {
        if(!pending.field->child)
            continue;
        for(UInt32 i = 0; i < pending.count; ++i)
        {
            UInt32 target = _targets[pending.begin + i];
            if(target == 0)
                continue;
            const FieldContainerType& type = _containers[target - 1]->getType();
            // Target 1 is index 0, the root, which is returned as the top of the scene and so may
            // not have a parent inside it.
            if(target == 1)
                return fail("the root " + describe(type, _fileIds[0]) + " is the child of another container");
            if(!_fieldTable.get(type).singleParent)
                continue;
            // The count before the increment is tested: the first link sees 0 and passes, the
            // second sees 1 and fails, even when both come from the same parent. Types without a
            // single parent field were skipped above and may be shared.
            if(linked[target - 1]++ != 0)
                return fail("the " + describe(type, _fileIds[target - 1]) + " is the child of more than one container");
        }
    }
    return true;
}

bool NativeSceneBuilder::checkOwningGraph()
{
    NativeNesting nesting;
    for(const PendingPointers& pending : _pending)
    {
        for(UInt32 i = 0; i < pending.count; ++i)
        {
            const UInt32 target = _targets[pending.begin + i];
            // Queued targets count from 1 and graph items from 0, hence the - 1; a null pointer
            // adds no edge.
            if(target != 0)
                nesting.addPointer(pending.container, target - 1, *pending.field);
        }
    }
    std::string why;
    auto        item = [this](UInt32 index) { return describe(_containers[index]->getType(), _fileIds[index]); };
    return nesting.check(static_cast<UInt32>(_containers.size()), item, why) || fail(why);
}

bool NativeSceneBuilder::applyPointers()
{
    IdMapper                mapper(_containers);
    ScopedIdMapper          scope(&mapper);
    MemoryBinaryDataHandler data;
    for(const PendingPointers& pending : _pending)
    {
        data.clear();
        // Multi pointer and attachment fields start with their count, a single pointer is just its
        // id. Two attachments are laid out as 2, binding, id, binding, id.
        if(pending.field->kind != NativeFieldKind::SinglePointer)
            data.putValue(pending.count);
        for(UInt32 i = 0; i < pending.count; ++i)
        {
            if(pending.field->kind == NativeFieldKind::Attachments)
                data.putValue(_bindings[pending.begin + i]);
            data.putValue(_targets[pending.begin + i]);
        }
        _containers[pending.container]->copyFromBin(data, pending.field->desc->getFieldMask());
    }
    return true;
}

bool NativeSceneBuilder::checkImages()
{
    for(UInt32 i = 0; i < _containers.size(); ++i)
    {
        auto*       image = dynamic_cast<const Image*>(_containers[i].get());
        std::string why;
        if(image != nullptr && !image->checkPixels(&why))
            return fail("the " + describe(image->getType(), _fileIds[i]) + " does not match its pixels: " + why);
    }
    return true;
}

NodeTransitPtr NativeSceneBuilder::finish()
{
    if(!_failed && _containers.empty())
        fail("the file holds no scene");
    // These checks need only the queue and the containers, so they run before any pointer is set.
    // A cycle of owning pointers is thus refused before it could be built and keep its containers
    // alive through their own references.
    if(_failed || !checkChildren() || !checkOwningGraph() || !checkImages())
        return NodeTransitPtr();
    try
    {
        applyPointers();
    }
    catch(const std::exception& error)
    {
        fail(std::string("setting the pointers failed: ") + error.what());
        return NodeTransitPtr();
    }
    return NodeTransitPtr(dynamic_cast<Node*>(_containers.front().get()));
}

} // namespace OSG
