/*
 * Collects the containers a writer has to store and gives them file ids. The constructor walks
 * depth first from the root along owning pointers and numbers containers from 1 as they are first
 * taken off the stack, so the root is @1 and a container's id is its index + 1. The pointer
 * getters translate the targets of a field into these ids, and checkNesting applies the nesting
 * rules that the builder applies on reading.
 */
#include "OSGNativeSceneContent.h"

#include "OSGAttachment.h"
#include "OSGAttachmentMapSFields.h"
#include "OSGNativeNesting.h"

#include <algorithm>

namespace OSG
{

NativeSceneContent::NativeSceneContent(Node* root)
{
    if(root == nullptr)
        return;
    std::vector<FieldContainer*> stack{root};
    std::vector<FieldContainer*> targets;
    while(!stack.empty())
    {
        FieldContainer* container = stack.back();
        stack.pop_back();
        // A container may be pushed twice before it is numbered, for instance when two fields of
        // one owner hold it. The second insertion fails and the container is skipped, which also
        // ends the walk around a cycle.
        if(!_fileIds.emplace(container, static_cast<UInt32>(_containers.size() + 1)).second)
            continue;
        _containers.push_back(container);

        // Push the targets in reverse so they are numbered in field order.
        const NativeTypeInfo& info = _fieldTable.get(container->getType());
        SizeT                 mark = stack.size();
        for(const NativeField& field : info.fields)
        {
            if(!field.isPointer() || !field.owning)
                continue;
            getTargets(container, field, targets, nullptr);
            for(FieldContainer* target : targets)
            {
                if(target != nullptr && _fileIds.count(target) == 0)
                    stack.push_back(target);
            }
        }
        // Only the part above mark belongs to this container. Targets pushed as A, B, C become C,
        // B, A, so A is popped first and what it holds is numbered before B is taken.
        std::reverse(stack.begin() + mark, stack.end());
    }
}

UInt32 NativeSceneContent::getFileId(FieldContainer* container) const
{
    auto it = _fileIds.find(container);
    // The result 0 stands for null and also for a container that was not collected, such as one
    // reached through weak pointers alone; both read back as a null pointer.
    return it != _fileIds.end() ? it->second : 0;
}

void NativeSceneContent::getTargets(FieldContainer* container, const NativeField& field,
                                    std::vector<FieldContainer*>& targets, std::vector<UInt16>* bindings) const
{
    targets.clear();
    if(bindings != nullptr)
        bindings->clear();
    GetFieldHandlePtr handle = field.desc->createGetHandler(container);
    switch(field.kind)
    {
    case NativeFieldKind::SinglePointer:
        if(auto* single = dynamic_cast<GetFCPtrSFieldHandle*>(handle.get()))
            targets.push_back(single->get());
        else
            targets.push_back(nullptr);
        break;
    case NativeFieldKind::MultiPointer:
        if(auto* multi = dynamic_cast<GetFCPtrMFieldHandle*>(handle.get()))
        {
            for(UInt32 i = 0; i < multi->size(); ++i)
                targets.push_back(multi->get(i));
        }
        break;
    case NativeFieldKind::Attachments:
        if(auto* map = dynamic_cast<SFAttachmentPtrMap::GetHandle*>(handle.get()))
        {
            for(const auto& entry : map->getField()->getValue())
            {
                targets.push_back(entry.second);
                // The binding is the low 16 bits of the map key: 0x00050002 gives 2. It is pushed
                // together with its target, so the two vectors stay parallel.
                if(bindings != nullptr)
                    bindings->push_back(static_cast<UInt16>(entry.first & 0xFFFF));
            }
        }
        break;
    case NativeFieldKind::Value:
        break;
    }
}

void NativeSceneContent::getPointers(FieldContainer* container, const NativeField& field, std::vector<UInt32>& fileIds,
                                     std::vector<UInt16>& bindings) const
{
    std::vector<FieldContainer*> targets;
    // Only attachment fields fill bindings; for other kinds the vector keeps whatever the caller
    // had in it.
    getTargets(container, field, targets, field.kind == NativeFieldKind::Attachments ? &bindings : nullptr);
    fileIds.clear();
    for(FieldContainer* target : targets)
        fileIds.push_back(getFileId(target));
}

bool NativeSceneContent::checkNesting(std::string& why)
{
    NativeNesting       nesting;
    std::vector<UInt32> fileIds;
    std::vector<UInt16> bindings;
    for(UInt32 index = 0; index < _containers.size(); ++index)
    {
        for(const NativeField& field : _fieldTable.get(_containers[index]->getType()).fields)
        {
            if(!field.isPointer() || (!field.owning && !field.visit))
                continue;
            getPointers(_containers[index], field, fileIds, bindings);
            for(UInt32 fileId : fileIds)
            {
                // A visit field may point at a container that was not collected. Its id is 0, and
                // there is no item to link to.
                if(fileId != 0)
                    nesting.addPointer(index, fileId - 1, field);
            }
        }
    }
    auto item = [this](UInt32 index) {
        return _containers[index]->getType().getName() + " @" + std::to_string(index + 1);
    };
    if(nesting.check(static_cast<UInt32>(_containers.size()), item, why))
        return true;
    why += "; such a file would not be read back";
    return false;
}

} // namespace OSG
