/*
 * Keeps a process-wide table of statistics descriptions and, per collector, the elements made from
 * them. A description's id is its index in the table and also the index of its element in every
 * collector. Elements are created on first request, so both lists can hold null slots, which the
 * loops here skip.
 */
#include "OSGStatCollector.h"

#include "OSGLog.h"

namespace OSG
{

namespace
{
// A function-local static is built on first use, so descriptions constructed during static
// initialization find the list ready.
std::vector<StatElemDescBase*>& descs()
{
    static std::vector<StatElemDescBase*> all;
    return all;
}
} // namespace

StatElemDescBase::StatElemDescBase(const Char8* name, const Char8* description, CreateF create)
    : _name(name != nullptr ? name : ""), _description(description != nullptr ? description : ""),
      _id(static_cast<Int32>(descs().size())), _create(create)
{
    // The id was taken from the size before this push, so it matches the slot: 0 for the first
    // description, 1 for the next.
    descs().push_back(this);
}

StatElemDescBase::~StatElemDescBase()
{
    // The slot is nulled rather than erased, which keeps the ids of later descriptions valid.
    if(_id >= 0 && static_cast<SizeT>(_id) < descs().size())
        descs()[_id] = nullptr;
}

StatElemDescBase* StatElemDescBase::findDescByName(const std::string& name)
{
    // With duplicate names the earliest registered description is returned.
    for(StatElemDescBase* desc : descs())
    {
        if(desc != nullptr && desc->_name == name)
            return desc;
    }
    return nullptr;
}

Int32 StatElemDescBase::getNumOfDescs()
{
    return static_cast<Int32>(descs().size());
}

StatElemDescBase* StatElemDescBase::getDesc(Int32 id)
{
    return (id >= 0 && static_cast<SizeT>(id) < descs().size()) ? descs()[id] : nullptr;
}

StatElem::~StatElem() = default;

void StatTimeElem::start()
{
    _start = std::chrono::steady_clock::now();
}

void StatTimeElem::stop()
{
    // Adds to the total: runs of 0.25 s and 0.5 s give 0.75.
    _time += std::chrono::duration<Real64>(std::chrono::steady_clock::now() - _start).count();
}

StatCollector::StatCollector() = default;

StatCollector::StatCollector(const StatCollector& source)
{
    *this = source;
}

StatCollector& StatCollector::operator=(const StatCollector& source)
{
    if(this == &source)
        return *this;
    // A copy has the same elements, with values from zero.
    _elems.clear();
    for(const std::unique_ptr<StatElem>& elem : source._elems)
    {
        // Goes through the element's description, which must therefore still exist.
        if(elem != nullptr)
            getElem(*elem->getDesc());
    }
    return *this;
}

StatCollector::~StatCollector() = default;

StatElem* StatCollector::getElem(StatElemDescBase& desc, bool create)
{
    const Int32 id = desc.getID();
    if(id < 0)
        return nullptr;
    if(static_cast<SizeT>(id) >= _elems.size())
    {
        if(!create)
            return nullptr;
        // Fills the gap with nulls: id 5 in an empty collector makes six slots.
        _elems.resize(id + 1);
    }
    if(_elems[id] == nullptr && create)
        _elems[id] = desc.createElem();
    // Null if the slot is empty and create is false.
    return _elems[id].get();
}

UInt32 StatCollector::getNumOfElems() const
{
    UInt32 n = 0;
    for(const std::unique_ptr<StatElem>& elem : _elems)
    {
        if(elem != nullptr)
            ++n;
    }
    return n;
}

void StatCollector::reset()
{
    for(std::unique_ptr<StatElem>& elem : _elems)
    {
        if(elem != nullptr)
            elem->reset();
    }
}

void StatCollector::clearElems()
{
    _elems.clear();
}

} // namespace OSG
