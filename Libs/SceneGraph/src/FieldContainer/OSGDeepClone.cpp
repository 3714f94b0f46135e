/*
 * Copies a container together with what it points to, following the pointer fields recursively.
 * Each container is first copied shallowly, then its pointer fields are rewritten: a target is
 * left out, shared with the source or cloned in turn. A map from source to copy preserves the
 * shape of the graph, so a container reached by two paths is cloned once. The overload taking
 * types and groups turns them into predicates and calls the other one.
 */
#include "OSGDeepClone.h"

#include "OSGAttachmentContainer.h"
#include "OSGFieldDescription.h"
#include "OSGFieldHandle.h"

#include <algorithm>
#include <map>
#include <string>

namespace OSG
{

namespace
{

class DeepCloner
{
  public:
    DeepCloner(DeepClonePredicate share, DeepClonePredicate ignore)
        : _share(std::move(share)), _ignore(std::move(ignore))
    {}

    FieldContainer* clone(const FieldContainer* src)
    {
        if(src == nullptr)
            return nullptr;
        auto known = _clones.find(src);
        if(known != _clones.end())
            return known->second;

        FieldContainerTransitPtr copy = src->shallowCopy();
        FieldContainer*          dst  = copy.get();
        if(dst == nullptr)
            return nullptr;
        _holders.push_back(FieldContainerRecPtr(copy));
        // Must be entered before the fields are walked: a pointer leading back to src then finds
        // this copy instead of recursing without end.
        _clones[src] = dst;

        const FieldContainerType& type = src->getType();
        for(UInt32 id = 1; id <= type.getNumFieldDescs(); ++id)
        {
            const FieldDescriptionBase* desc = type.getFieldDesc(id);
            // Parent pointers are skipped, so cloning does not climb from src into its parents.
            if(desc == nullptr || !desc->isPtrField() || desc->getFieldType().getClass() == FieldType::ParentPtrField)
                continue;
            copyPointerField(src, dst, id, isWeak(desc));
        }
        return dst;
    }

  private:
    static bool isWeak(const FieldDescriptionBase* desc)
    {
        // Weakness is read from the first six characters of the field type's name, so weak pointer
        // field types must keep that prefix.
        const std::string& name = desc->getFieldType().getName();
        return name.compare(0, 6, "SFWeak") == 0 || name.compare(0, 6, "MFWeak") == 0;
    }

    // What the copy points to instead of `target`; null means "leave it out".
    FieldContainer* decide(FieldContainer* target, bool weak, bool& keep)
    {
        keep = true;
        if(target == nullptr)
            return nullptr;
        // Ignoring is tested first and so wins over sharing, also for weak pointers. keep tells an
        // ignored target from one that was null already.
        if(_ignore && _ignore(target))
        {
            keep = false;
            return nullptr;
        }
        if(weak || (_share && _share(target)))
            return target;
        return clone(target);
    }

    void copyPointerField(const FieldContainer* src, FieldContainer* dst, UInt32 id, bool weak)
    {
        GetFieldHandlePtr srcHandle = src->getField(id);
        if(!srcHandle)
            return;

        if(auto sf = std::dynamic_pointer_cast<GetFCPtrSFieldHandle>(srcHandle))
        {
            bool            keep   = true;
            FieldContainer* target = decide(sf->get(), weak, keep);
            auto            edit   = std::dynamic_pointer_cast<EditFCPtrSFieldHandle>(dst->editField(id));
            // An ignored target arrives as null here, so the field is emptied and keep need not be
            // looked at.
            if(edit)
                edit->set(target);
        }
        else if(auto mf = std::dynamic_pointer_cast<GetFCPtrMFieldHandle>(srcHandle))
        {
            std::vector<FieldContainer*> targets;
            for(UInt32 i = 0; i < mf->size(); ++i)
                targets.push_back(mf->get(i));
            auto edit = std::dynamic_pointer_cast<EditFCPtrMFieldHandle>(dst->editField(id));
            if(!edit)
                return;
            // add() appends, so anything the shallow copy put into the field has to go first.
            // Ignored targets vanish from the list but null entries stay: {A, ignored, null}
            // becomes {copy of A, null}.
            edit->clear();
            for(FieldContainer* t : targets)
            {
                bool            keep   = true;
                FieldContainer* target = decide(t, weak, keep);
                if(keep)
                    edit->add(target);
            }
        }
        else if(std::dynamic_pointer_cast<GetMapFieldHandle>(srcHandle))
        {
            copyAttachments(dynamic_cast<const AttachmentContainer*>(src), dynamic_cast<AttachmentContainer*>(dst));
        }
    }

    void copyAttachments(const AttachmentContainer* src, AttachmentContainer* dst)
    {
        if(src == nullptr || dst == nullptr)
            return;
        // Both maps are taken by value, since subAttachment() changes the one in dst while the
        // loop runs.
        AttachmentMap entries = src->getSFAttachments()->getValue();
        // The shallow copy shares the attachments; replace them.
        AttachmentMap shared = dst->getSFAttachments()->getValue();
        // The low 16 bits of the key are the binding; a key of 0x00050002 is removed, and later
        // added, with binding 2.
        for(const auto& entry : shared)
            dst->subAttachment(entry.second, static_cast<UInt16>(entry.first & 0xFFFF));
        for(const auto& entry : entries)
        {
            bool            keep   = true;
            FieldContainer* target = decide(entry.second, false, keep);
            if(keep && target != nullptr)
                dst->addAttachment(dynamic_cast<Attachment*>(target), static_cast<UInt16>(entry.first & 0xFFFF));
        }
    }

    DeepClonePredicate                               _share;
    DeepClonePredicate                               _ignore;
    std::map<const FieldContainer*, FieldContainer*> _clones;
    // Keeps every copy alive while the graph is built, including those nothing points to yet.
    std::vector<FieldContainerRecPtr>                _holders;
};

// Derived types match a listed type, but group ids must be equal. Null types are skipped, and
// empty lists match nothing.
bool matches(const FieldContainer* fc, const std::vector<const FieldContainerType*>& types,
             const std::vector<UInt16>& groups)
{
    const FieldContainerType& type = fc->getType();
    for(const FieldContainerType* t : types)
    {
        if(t != nullptr && type.isDerivedFrom(*t))
            return true;
    }
    return std::find(groups.begin(), groups.end(), type.getGroupId()) != groups.end();
}

} // namespace

FieldContainerTransitPtr deepClone(const FieldContainer* src, const std::vector<const FieldContainerType*>& shareTypes,
                                   const std::vector<const FieldContainerType*>& ignoreTypes,
                                   const std::vector<UInt16>& shareGroupIds, const std::vector<UInt16>& ignoreGroupIds)
{
    // The lambdas hold references to the parameters, which is enough as the predicates are used
    // only during this call.
    return deepClone(
        src, [&](const FieldContainer* fc) { return matches(fc, shareTypes, shareGroupIds); },
        [&](const FieldContainer* fc) { return matches(fc, ignoreTypes, ignoreGroupIds); });
}

FieldContainerTransitPtr deepClone(const FieldContainer* src, const DeepClonePredicate& share,
                                   const DeepClonePredicate& ignore)
{
    DeepCloner      cloner(share, ignore);
    FieldContainer* result = cloner.clone(src);
    // The transit pointer takes hold of the result before cloner, and with it the holders, is
    // destroyed. A null src gives a null result.
    return FieldContainerTransitPtr(result);
}

} // namespace OSG
