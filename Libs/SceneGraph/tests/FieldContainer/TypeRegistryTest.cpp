// Type registration, field-id layout, creation by name and the type queries.
#include "OSGAttachment.h"
#include "OSGFieldContainerFactory.h"
#include "OSGFieldDescription.h"
#include "OSGGroup.h"
#include "OSGInit.h"
#include "OSGKindsTestContainer.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "OSGSystemState.h"
#include "OSGTestAttachment.h"
#include "OSGTransform.h"
#include "OSGTypeFactory.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// Checks the type system from several sides: the field table against the descriptions, the type
// objects' own answers, creation and iteration through the factory, and the field and pointer
// types known to the type factory. Most tests only read the global registry that the process-wide
// initialisation filled. The last one shuts the system down and starts it again, so it must leave
// it running for whatever follows. The init-phase tests share the list that KindsTestContainer
// appends to, which keeps growing over the life of the process.
struct FieldRow
{
    const char* type;
    const char* field;
    UInt32      id;
    bool        internal;
};

// The field ids the rest of the system relies on (masks are 1 << id).
const FieldRow kFieldTable[] = {
    {"FieldContainer", "changedCallbacks", 1, true},
    {"AttachmentContainer", "attachments", 2, false},
    {"Attachment", "parents", 3, true},
    {"Attachment", "internal", 4, false},
    {"NodeCore", "parents", 3, true},
    {"Node", "volume", 3, false},
    {"Node", "travMask", 4, false},
    {"Node", "parent", 5, true},
    {"Node", "children", 6, false},
    {"Node", "core", 7, false},
    {"Transform", "matrix", 4, false},
};

TEST(TypeRegistry, FieldIdsAndMasksFollowTheParentChain)
{
    for(const FieldRow& row : kFieldTable)
    {
        SCOPED_TRACE(std::string(row.type) + "." + row.field);
        FieldContainerType* type = FieldContainerFactory::the()->findType(row.type);
        ASSERT_NE(type, nullptr);
        const FieldDescriptionBase* desc = type->getFieldDesc(row.field);
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->getFieldId(), row.id);
        // The mask is the bit of the id: Node's "parent" has id 5 and so the mask 0x20.
        EXPECT_EQ(desc->getFieldMask(), BitVector(1) << row.id);
        EXPECT_EQ(desc->isInternal(), row.internal);
        // Lookup by name and by id must lead to the same description object, not to equal copies.
        EXPECT_EQ(type->getFieldDesc(row.id), desc);
    }

    // A class numbers its own fields from its parent's NextFieldId. Attachment's two fields take 3
    // and 4, so its next mask is 1 << 5 = 0x20, which is the mask of TestAttachment's label.
    // Inserting a field in a base class shifts the ids and masks of the classes derived from it.
    EXPECT_EQ(FieldContainer::ChangedCallbacksFieldMask, 0x2u);
    EXPECT_EQ(FieldContainer::NextFieldMask, 0x4u);
    EXPECT_EQ(AttachmentContainer::NextFieldId, 3);
    EXPECT_EQ(Attachment::NextFieldMask, 0x20u);
    EXPECT_EQ(NodeCore::NextFieldId, 4);
    // Group adds no field of its own, so its next id is the same as NodeCore's.
    EXPECT_EQ(Group::NextFieldId, 4);
    EXPECT_EQ(Group::NextFieldMask, 0x10u);
    EXPECT_EQ(Node::NextFieldId, 8);
    EXPECT_EQ(Node::CoreFieldMask, 0x80u);
    EXPECT_EQ(TestAttachment::LabelFieldMask, 0x20u);
    EXPECT_EQ(KindsTestContainer::TextFieldId, 2);

    // A type's field count covers its whole chain; ids outside it give no description.
    EXPECT_EQ(Node::getClassType().getNumFieldDescs(), 7u);
    // Ids start at 1, so Node's seven descriptions take 1 to 7, and 0 and 8 are the nearest ids
    // outside.
    EXPECT_EQ(Node::getClassType().getFieldDesc(0u), nullptr);
    EXPECT_EQ(Node::getClassType().getFieldDesc(8u), nullptr);
    EXPECT_EQ(Group::getClassType().getNumFieldDescs(), 3u);
}

TEST(TypeRegistry, TypeObjectsAnswerTheirQueries)
{
    FieldContainerType& group = Group::getClassType();
    EXPECT_EQ(group.getName(), "Group");
    EXPECT_STREQ(group.getCName(), "Group");
    EXPECT_STREQ(GroupBase::getClassname(), "Group");
    EXPECT_EQ(GroupBase::getClassTypeId(), group.getId());
    EXPECT_EQ(group.getParent(), &NodeCore::getClassType());
    EXPECT_TRUE(group.isNodeCore());
    EXPECT_FALSE(group.isAbstract());
    EXPECT_NE(group.getPrototype(), nullptr);
    EXPECT_EQ(group.getGroupName(), "NULL");
    // Transform and Group share one group id, while the attachment type further down has a
    // different one.
    EXPECT_EQ(group.getGroupId(), Transform::getClassGroupId());

    EXPECT_TRUE(Transform::getClassType().isDerivedFrom(group));
    // A type counts as derived from itself, so callers need no extra comparison for the exact
    // type.
    EXPECT_TRUE(group.isDerivedFrom(group));
    EXPECT_FALSE(group.isDerivedFrom(Transform::getClassType()));
    EXPECT_FALSE(Node::getClassType().isNodeCore());

    FieldContainerType& nodeCore = NodeCore::getClassType();
    EXPECT_TRUE(nodeCore.isAbstract());
    // An abstract type has no prototype, which is why creating a "NodeCore" by name gives null in
    // the next test.
    EXPECT_EQ(nodeCore.getPrototype(), nullptr);

    // Attachments form their own group; the description text is kept verbatim.
    FieldContainerType& att = TestAttachment::getClassType();
    EXPECT_EQ(att.getGroupName(), "TestAttachment");
    EXPECT_NE(att.getGroupId(), group.getGroupId());
    // rfind with position 0 can match at the start only, so a result of 0 means that the text
    // begins with this prefix.
    EXPECT_EQ(att.getFcdXML().rfind("<?xml version=\"1.0\"?>", 0), 0u);
    EXPECT_NE(att.getFcdXML().find("name=\"TestAttachment\""), std::string::npos);
    EXPECT_EQ(att.getDocumentation(), "An attachment with a label, for the tests.\n");
    EXPECT_EQ(att.getFieldDesc("label")->getDocumentation(), "The label.\n");
    EXPECT_EQ(att.getFieldDesc("label")->getFlags(), 0x100u);
}

TEST(TypeRegistry, ContainersAreCreatedByTypeName)
{
    FieldContainerRecPtr fc = FieldContainerFactory::the()->createContainer("Transform");
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(&fc->getType(), &Transform::getClassType());
    // The one reference is the one fc holds: the factory hands the container over without keeping
    // a count of its own.
    EXPECT_EQ(fc->getRefCount(), 1);
    EXPECT_NE(fc->getId(), 0u);
    EXPECT_EQ(FieldContainerFactory::the()->getContainer(fc->getId()), fc.get());

    SceneGraphLogCapture log(LOG_WARNING);
    EXPECT_EQ(FieldContainerFactory::the()->createContainer("NoSuchType").get(), nullptr);
    // "NodeCore" is a registered name, unlike "NoSuchType", yet both give null instead of a
    // container.
    EXPECT_EQ(FieldContainerFactory::the()->createContainer("NodeCore").get(), nullptr);
    EXPECT_EQ(FieldContainerFactory::the()->findType("NoSuchType"), nullptr);
}

TEST(TypeRegistry, NodeCoreTypesWithPrototypesAreIterable)
{
    std::vector<std::string> creatable;
    for(auto it = FieldContainerFactory::the()->beginTypes(); it != FieldContainerFactory::the()->endTypes(); ++it)
    {
        const FieldContainerType* type = it->second;
        // Both conditions are needed: the first keeps out Node, which has a prototype but is no
        // core, and the second keeps out NodeCore, which is a core type but has no prototype.
        if(type->isDerivedFrom(NodeCore::getClassType()) && type->getPrototype() != nullptr)
            creatable.push_back(type->getCName());
    }
    EXPECT_NE(std::find(creatable.begin(), creatable.end(), "Group"), creatable.end());
    EXPECT_NE(std::find(creatable.begin(), creatable.end(), "Transform"), creatable.end());
    EXPECT_EQ(std::find(creatable.begin(), creatable.end(), "NodeCore"), creatable.end());
    EXPECT_EQ(std::find(creatable.begin(), creatable.end(), "Node"), creatable.end());
    // The list is in the order of the iteration, so this holds only if the factory walks its types
    // sorted by name.
    EXPECT_TRUE(std::is_sorted(creatable.begin(), creatable.end()));
}

TEST(TypeRegistry, PointerTypesAndPointerFieldTypesAreRegistered)
{
    const char* const names[] = {"MFUnrefdTestAttachmentPtr", "MFRecTestAttachmentPtr",    "MFUnrecTestAttachmentPtr",
                                 "MFWeakTestAttachmentPtr",   "SFUnrefdTestAttachmentPtr", "SFRecTestAttachmentPtr",
                                 "SFUnrecTestAttachmentPtr",  "SFWeakTestAttachmentPtr"};
    for(const char* name : names)
    {
        SCOPED_TRACE(name);
        // The type factory also holds types that are not field types, such as "Group", so the cast
        // gives null for a wrong kind of type as well as for an unknown name.
        auto* type = dynamic_cast<FieldType*>(TypeFactory::the()->findType(name));
        ASSERT_NE(type, nullptr);
        // The first letter tells the expected base and cardinality: 'S' in
        // "SFRecTestAttachmentPtr" asks for the single-field base, 'M' for the multi-field one.
        EXPECT_EQ(type->getParentName(),
                  name[0] == 'S' ? "FieldContainerPtrSFieldBase" : "FieldContainerPtrMFieldBase");
        EXPECT_EQ(type->getCardinality(), name[0] == 'S' ? FieldType::SingleField : FieldType::MultiField);
        // The eight kinds differ in cardinality and in how they hold the pointer, but share one
        // content type object.
        EXPECT_EQ(&type->getContentType(), &FieldTraits<TestAttachment*>::getType());
    }
    EXPECT_EQ(SFUnrecTestAttachmentPtr::getClassType().getName(), "SFUnrecTestAttachmentPtr");
    EXPECT_EQ(MFWeakTestAttachmentPtr::getClassType().getName(), "MFWeakTestAttachmentPtr");
    EXPECT_EQ(SFRecTestAttachmentPtr::getClassType().getName(), "SFRecTestAttachmentPtr");
    EXPECT_EQ(MFUnrefdTestAttachmentPtr::getClassType().getName(), "MFUnrefdTestAttachmentPtr");

    PointerType& ptr = FieldTraits<TestAttachment*>::getType();
    EXPECT_EQ(ptr.getName(), "TestAttachmentPtr");
    // Pointer types mirror the chain of the containers they point to: TestAttachment derives from
    // Attachment, so its pointer type names "AttachmentPtr" as parent.
    EXPECT_EQ(ptr.getParentName(), "AttachmentPtr");
    EXPECT_EQ(&ptr.getContentType(), &TestAttachment::getClassType());
    EXPECT_EQ(FieldTraits<Group*>::getType().getParentName(), "NodeCorePtr");
    EXPECT_EQ(FieldTraits<FieldContainer*>::getType().getParentName(), "");

    EXPECT_EQ(MFUnrecChildNodePtr::getClassType().getName(), "MFUnrecChildNodePtr");
    EXPECT_EQ(SFUnrecChildNodeCorePtr::getClassType().getName(), "SFUnrecChildNodeCorePtr");
    EXPECT_EQ(SFParentNodePtr::getClassType().getName(), "SFParentNodePtr");
    EXPECT_EQ(MFParentFieldContainerPtr::getClassType().getName(), "MFParentFieldContainerPtr");
}

TEST(TypeRegistry, ValueFieldTypesCarryTheirNames)
{
    EXPECT_EQ(SFBool::getClassType().getName(), "SFBool");
    EXPECT_EQ(SFInt32::getClassType().getName(), "SFInt32");
    EXPECT_EQ(SFUInt32::getClassType().getName(), "SFUInt32");
    EXPECT_EQ(SFUInt64::getClassType().getName(), "SFUInt64");
    EXPECT_EQ(SFReal32::getClassType().getName(), "SFReal32");
    EXPECT_EQ(SFString::getClassType().getName(), "SFString");
    EXPECT_EQ(SFVec2f::getClassType().getName(), "SFVec2f");
    EXPECT_EQ(SFVec3f::getClassType().getName(), "SFVec3f");
    EXPECT_EQ(SFVec4f::getClassType().getName(), "SFVec4f");
    EXPECT_EQ(SFPnt3f::getClassType().getName(), "SFPnt3f");
    EXPECT_EQ(SFColor3f::getClassType().getName(), "SFColor3f");
    EXPECT_EQ(SFColor4f::getClassType().getName(), "SFColor4f");
    EXPECT_EQ(SFMatrix::getClassType().getName(), "SFMatrix");
    EXPECT_EQ(MFString::getClassType().getName(), "MFString");
    EXPECT_EQ(MFVec2f::getClassType().getName(), "MFVec2f");
    EXPECT_EQ(MFPnt3f::getClassType().getName(), "MFPnt3f");
    EXPECT_EQ(SFGLenum::getClassType().getName(), "SFGLenum");
    EXPECT_EQ(MFGLenum::getClassType().getName(), "MFGLenum");
    // GLenum is a plain unsigned integer in OpenGL, so its field type could easily end up as the
    // one for UInt32; the two must stay separate type objects.
    EXPECT_NE(&SFGLenum::getClassType(), &SFUInt32::getClassType());
    EXPECT_EQ(TypeFactory::the()->findType("SFBoxVolume"), &SFBoxVolume::getClassType());
}

TEST(TypeRegistry, ASecondTypeOfTheSameNameIsRefused)
{
    SceneGraphLogCapture log(LOG_WARNING);
    // The constructor itself tries to register the type. The name is taken, so the object exists
    // but stays unregistered.
    FieldContainerType   impostor("Group", "NodeCore");
    EXPECT_FALSE(impostor.isRegistered());
    // The refusal must leave the first type in place in both factories, as each keeps its own
    // lookup by name.
    EXPECT_EQ(FieldContainerFactory::the()->findType("Group"), &Group::getClassType());
    EXPECT_EQ(TypeFactory::the()->findType("Group"), &Group::getClassType());
    ASSERT_FALSE(log.pieces().empty());
    EXPECT_EQ(log.pieces().front().rfind("WARNING", 0), 0u);
    EXPECT_NE(log.pieces().front().find("\"Group\""), std::string::npos);
}

// KindsTestContainer's initMethod records the phases; it runs for its own type and, passed
// on by the generated initMethod, for KindsTestChild's, which has none of its own.
TEST(TypeRegistry, InitMethodsRanOncePerPhaseInOrder)
{
    // Two types times three phases make six entries. The list may be longer, because another
    // osgInit in the same process appends to it, so only the first six are compared.
    ASSERT_GE(KindsTestContainer::_initPhases.size(), 6u);
    // The pairs show that both types finish a phase before the next one begins; type by type it
    // would read 0, 1, 2, 0, 1, 2.
    EXPECT_EQ(std::vector<UInt32>(KindsTestContainer::_initPhases.begin(), KindsTestContainer::_initPhases.begin() + 6),
              (std::vector<UInt32>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(static_cast<UInt32>(TypeBase::FactoryPost), 2u);
}

TEST(TypeRegistry, ExitReleasesPrototypesAndInitBuildsThemAgain)
{
    // Remembered because the list is never emptied here: only its growth tells what the second
    // initialisation did.
    SizeT phasesBefore = KindsTestContainer::_initPhases.size();
    ASSERT_EQ(GlobalSystemState, Running);

    ASSERT_TRUE(osgExit());
    EXPECT_EQ(GlobalSystemState, Shutdown);
    // The type object itself outlives the shutdown and can still be asked; only its prototype is
    // gone, and with it create() gives null.
    EXPECT_EQ(Group::getClassType().getPrototype(), nullptr);
    EXPECT_FALSE(Group::create());

    // Later tests and the environment's TearDown expect a running system, so the restart is more
    // than a check.
    ASSERT_TRUE(osgInit(0, nullptr));
    EXPECT_EQ(GlobalSystemState, Running);
    EXPECT_NE(Group::getClassType().getPrototype(), nullptr);
    EXPECT_TRUE(Group::create());
    // The same two types go through the same three phases again, which adds 2 * 3 = 6 entries.
    EXPECT_EQ(KindsTestContainer::_initPhases.size(), phasesBefore + 6);
}

} // namespace
