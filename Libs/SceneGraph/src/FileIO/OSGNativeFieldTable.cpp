/*
 * Builds the list of fields that the scene formats store for a container type and caches it per
 * type. The get call passes the type's field descriptions to classify, which drops internal and
 * parent pointer fields and sorts the rest into values, single pointers, multi pointers and
 * attachments. Pointer fields also record whether they keep their target alive and whether they
 * link children, which later steers numbering, nesting checks and child checks.
 */
#include "OSGNativeFieldTable.h"

#include "OSGAttachmentMapSFields.h"
#include "OSGBulkFieldCodec.h"
#include "OSGFieldContainerFactory.h"
#include "OSGPointerType.h"
#include "OSGVisitSubTree.h"

namespace OSG
{

namespace
{

// Pointer field types are named {SF,MF}{Unrefd,Rec,Unrec,Weak,...}<X>Ptr.
bool holdsReference(const FieldType& fieldType)
{
    const std::string& name = fieldType.getName();
    // The size test keeps compare from throwing when its start, 2, lies past the end of a very
    // short name. In SFWeakNodePtr the four characters from index 2 are Weak, so the field holds
    // no reference; SFUnrecNodePtr matches neither word and counts as owning.
    return name.size() < 3 || (name.compare(2, 4, "Weak") != 0 && name.compare(2, 6, "Unrefd") != 0);
}

const FieldContainerType* pointerTarget(const FieldType& fieldType)
{
    auto* pointerType = dynamic_cast<const PointerType*>(&fieldType.getContentType());
    if(pointerType == nullptr)
        return nullptr;
    return dynamic_cast<const FieldContainerType*>(&pointerType->getContentType());
}

// False for fields the formats leave out.
bool classify(const FieldDescriptionBase& desc, NativeField& field)
{
    const FieldType& fieldType = desc.getFieldType();
    if(desc.isInternal() || fieldType.getClass() == FieldType::ParentPtrField)
        return false;

    field.desc = &desc;
    if(&fieldType == &SFAttachmentPtrMap::getClassType())
    {
        field.kind   = NativeFieldKind::Attachments;
        field.owning = true;
        field.target = FieldContainerFactory::the()->findUninitializedType("Attachment");
        return field.target != nullptr;
    }
    if(!fieldType.isPtrField())
    {
        field.kind = NativeFieldKind::Value;
        field.bulk = BulkFieldCodec::find(fieldType);
        return true;
    }
    // Pointer fields whose ids cannot be told from their data are left out.
    field.target = pointerTarget(fieldType);
    if(field.target == nullptr)
        return false;
    field.kind   = fieldType.getCardinality() == FieldType::SingleField ? NativeFieldKind::SinglePointer
                                                                        : NativeFieldKind::MultiPointer;
    field.owning = holdsReference(fieldType);
    field.child  = fieldType.getClass() == FieldType::ChildPtrField;
    return true;
}

} // namespace

const NativeField* NativeTypeInfo::findField(const std::string& name) const
{
    for(const NativeField& field : fields)
    {
        if(field.desc->getName() == name)
            return &field;
    }
    return nullptr;
}

const NativeTypeInfo& NativeFieldTable::get(const FieldContainerType& type)
{
    // The info sits behind a unique_ptr, so its address, and that of its finished field list,
    // stays the same when the map grows; users of the table keep pointers to these fields.
    std::unique_ptr<NativeTypeInfo>& entry = _types[&type];
    if(entry)
        return *entry;

    entry       = std::make_unique<NativeTypeInfo>();
    entry->type = &type;
    for(UInt32 id = 1; id <= type.getNumFieldDescs(); ++id)
    {
        const FieldDescriptionBase* desc = type.getFieldDesc(id);
        if(desc == nullptr)
            continue;
        // Noted before classify drops the field: the parent link is not stored, but checkChildren
        // needs to know that the type has room for one parent only.
        if(desc->getFieldType().getClass() == FieldType::ParentPtrField &&
           desc->getFieldType().getCardinality() == FieldType::SingleField)
            entry->singleParent = true;
        NativeField field;
        if(!classify(*desc, field))
            continue;
        field.visit = type.isDerivedFrom(VisitSubTree::getClassType()) && id == VisitSubTree::SubTreeRootFieldId;
        entry->fields.push_back(field);
    }
    return *entry;
}

} // namespace OSG
