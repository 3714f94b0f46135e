/*
 * Collects the containers that a set of roots holds by walking their fields with a work list, and
 * sums binary sizes over the result. The walk marks a container when it is queued, takes it off
 * the list, and queues the targets of its followed fields until nothing is pending.
 */
#include "OSGReachableSize.h"

#include "OSGFieldDescription.h"
#include "OSGFieldHandle.h"

#include <unordered_set>

namespace OSG
{

namespace
{

class Reachable
{
  public:
    void add(const FieldContainer* fc)
    {
        // The insert fails for a container already seen, so cycles and shared children end here
        // and a container is queued once.
        if(fc == nullptr || !_seen.insert(fc).second)
            return;
        _pending.push_back(fc);
    }

    std::vector<const FieldContainer*> all()
    {
        std::vector<const FieldContainer*> reached;
        // A work list rather than recursion: a long chain of children would run out of stack.
        while(!_pending.empty())
        {
            const FieldContainer* fc = _pending.back();
            _pending.pop_back();
            reached.push_back(fc);
            addTargets(fc);
        }
        return reached;
    }

  private:
    static bool isFollowed(const FieldDescriptionBase* desc)
    {
        if(desc == nullptr || !desc->isPtrField() || desc->getFieldType().getClass() == FieldType::ParentPtrField)
            return false;
        // Weak fields are told apart only by the start of their type name; compare gives 0 on a
        // match, so both results must be nonzero to follow the field.
        const std::string& name = desc->getFieldType().getName();
        return name.compare(0, 6, "SFWeak") != 0 && name.compare(0, 6, "MFWeak") != 0;
    }

    void addTargets(const FieldContainer* fc)
    {
        const FieldContainerType& type = fc->getType();
        // Field ids start at 1, so the count itself is the last valid id.
        for(UInt32 id = 1; id <= type.getNumFieldDescs(); ++id)
        {
            if(!isFollowed(type.getFieldDesc(id)))
                continue;
            GetFieldHandlePtr handle = fc->getField(id);
            // The handle's dynamic type decides how targets are read: one pointer, an indexed list
            // or a map. Null targets are dropped by add.
            if(auto sf = std::dynamic_pointer_cast<GetFCPtrSFieldHandle>(handle))
            {
                add(sf->get());
            }
            else if(auto mf = std::dynamic_pointer_cast<GetFCPtrMFieldHandle>(handle))
            {
                for(UInt32 i = 0; i < mf->size(); ++i)
                    add(mf->get(i));
            }
            else if(auto map = std::dynamic_pointer_cast<GetMapFieldHandle>(handle))
            {
                map->traverse([this](FieldContainer* target) {
                    add(target);
                    return true;
                });
            }
        }
    }

    std::unordered_set<const FieldContainer*> _seen;
    std::vector<const FieldContainer*>        _pending;
};

} // namespace

std::vector<const FieldContainer*> getReachable(const std::vector<const FieldContainer*>& roots)
{
    Reachable walk;
    for(const FieldContainer* root : roots)
        walk.add(root);
    return walk.all();
}

SizeT getReachableBinSize(const std::vector<const FieldContainer*>& roots)
{
    SizeT size = 0;
    // The cast is needed because getBinSize is a non-const virtual. Roots that share a child count
    // it once, since the list has no duplicates.
    for(const FieldContainer* fc : getReachable(roots))
        size += const_cast<FieldContainer*>(fc)->getBinSize(FieldBits::AllFields);
    return size;
}

} // namespace OSG
