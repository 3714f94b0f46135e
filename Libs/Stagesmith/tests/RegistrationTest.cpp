// What loading the library registers: container types with their descriptions, pointer
// types and pointer field types, the field ids and masks other code relies on, creation
// by type name and through the exported create functions, and the classes' dump line.
#include "StagesmithTypesTest.h"

#include "SceneGraphLogCapture.h"

#include "OSGBlendSeparateChunk.h"
#include "OSGCamerasAttachment.h"
#include "OSGColorLensStage.h"
#include "OSGColorLensStageData.h"
#include "OSGColorMappingStage.h"
#include "OSGColorMappingStageData.h"
#include "OSGDeferredMappingStage.h"
#include "OSGDMLightChunk.h"
#include "OSGFieldContainerFactory.h"
#include "OSGFieldDescription.h"
#include "OSGFilenameAttachment.h"
#include "OSGForwardStage.h"
#include "OSGGBufferStage.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGInvariantTransform.h"
#include "OSGLastVisibleTimeTrackingGroup.h"
#include "OSGPostprocessingStage.h"
#include "OSGTestingStage.h"
#include "OSGTypeFactory.h"
#include "OSGWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace OSG;
using StagesmithTest::stagesmithTypes;
using StagesmithTest::TypeRow;

namespace
{

// The pointer type test puts each prefix before a type name and "Ptr" after it to get a field
// type's name. It then takes a leading 'S' for a single field and anything else for a multi field,
// so a new entry has to keep that first letter right.
const char* const PointerFieldPrefixes[] = {"MFUnrefd", "MFRec", "MFUnrec", "MFWeak",
                                            "SFUnrefd", "SFRec", "SFUnrec", "SFWeak"};

// The tests here walk the rows of StagesmithTypesTest.h: a type the library registers without a
// row would be checked by none of them.
TEST(Registration, EveryTypeRegisteredUnderTheLibrarysNameHasARow)
{
    // Both sides become sets of names, so the order of rows and of registration plays no part, and
    // count() below can only be 0 or 1.
    std::set<std::string> rows;
    for(const TypeRow& row : stagesmithTypes())
        rows.insert(row.name);
    std::set<std::string> registered;
    // The walk goes over the whole type factory, not just the field container types, which is why
    // each entry is cast and filtered before its name is kept.
    for(auto it = TypeFactory::the()->beginTypes(); it != TypeFactory::the()->endTypes(); ++it)
    {
        // Entries of another kind, such as pointer and field types, turn into null here. The null
        // test has to stay in front of the getFcdXML() call.
        const auto* type = dynamic_cast<const FieldContainerType*>(it->second);
        // A type counts as the library's own by this attribute in its description text, so the
        // spelling and the quotes matter. A type whose description lacks it is passed over.
        if(type != nullptr && type->getFcdXML().find("library=\"VyrCoreFieldContainers\"") != std::string::npos)
            registered.insert(type->getName());
    }
    // EXPECT rather than ASSERT lets one run report each missing name instead of stopping at the
    // first.
    for(const std::string& name : registered)
        EXPECT_EQ(rows.count(name), 1u) << name << " is registered under the library's name but has no row";
    // The other way round too, so that a change in how types name their library cannot leave the
    // check above with nothing to walk.
    for(const std::string& name : rows)
        EXPECT_EQ(registered.count(name), 1u) << name << " has a row but is not registered under the library's name";
}

// Takes each row by name from the factory and holds the registered type against it: first the
// links to parent and group, then the text of the description it was registered with.
TEST(Registration, EveryTypeIsRegisteredUnderTheLibraryWithItsParentAndGroup)
{
    for(const TypeRow& row : stagesmithTypes())
    {
        // The expectations in the loop don't say which row they belong to; the trace adds the type
        // name to their failures.
        SCOPED_TRACE(row.name);
        FieldContainerType* type = FieldContainerFactory::the()->findType(row.name);
        // ASSERT leaves the whole test, so the rows after a missing type aren't looked at in that
        // run. It is needed because the pointer is dereferenced right after.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getParentName(), row.parent);
        // The parent's name and the parent type are checked apart, since a type can carry the
        // right name while the link to its parent was never resolved.
        ASSERT_NE(type->getParent(), nullptr);
        EXPECT_EQ(type->getParent()->getName(), row.parent);
        EXPECT_FALSE(type->isAbstract());
        // OpenSG makes new containers by copying the type's prototype, so a concrete type without
        // one could not be created by name.
        ASSERT_NE(type->getPrototype(), nullptr);

        // Attachments form a group of their own, so findAttachment finds them by type.
        const bool attachment = std::string(row.parent) == "Attachment";
        // The expected "NULL" is a string of four letters, not a null pointer. A row with the
        // parent "Attachment" expects its own name as the group instead.
        EXPECT_EQ(type->getGroupName(), attachment ? std::string(row.name) : std::string("NULL"));

        const std::string& fcd = type->getFcdXML();
        // With start position 0, rfind can only match at the very beginning, so this reads as
        // "starts with" and doesn't search the rest of the text.
        EXPECT_EQ(fcd.rfind("<?xml version=\"1.0\"", 0), 0u);
        // The closing quote is part of the search text: without it, a search for ColorLensStage
        // would also be met by the name ColorLensStageData.
        EXPECT_NE(fcd.find("name=\"" + std::string(row.name) + "\""), std::string::npos);
        EXPECT_NE(fcd.find("library=\"VyrCoreFieldContainers\""), std::string::npos);
        EXPECT_NE(fcd.find("structure=\"concrete\""), std::string::npos);
        // The same row flag decides in the next test whether the pointer field types must exist or
        // must be absent, so description and registration are held to one value.
        EXPECT_NE(fcd.find(row.pointerFields ? "pointerfieldtypes=\"both\"" : "pointerfieldtypes=\"none\""),
                  std::string::npos);
    }
}

// Follows the chain from field type to pointer type to container type for each row. Where the row
// asks for pointer fields, each prefix must give a registered type; where it doesn't, none may.
TEST(Registration, PointerTypesAndPointerFieldTypesExistWhereTheDescriptionAsksForThem)
{
    for(const TypeRow& row : stagesmithTypes())
    {
        SCOPED_TRACE(row.name);
        const std::string name(row.name);
        // The cast gives null both for an unknown name and for a type of another kind. The
        // temporary string behind c_str() lives until the end of the statement, long enough for
        // the lookup.
        auto*             ptr = dynamic_cast<PointerType*>(TypeFactory::the()->findType((name + "Ptr").c_str()));
        ASSERT_NE(ptr, nullptr);
        // Pointer types repeat the inheritance of their containers: if the row's parent is
        // Attachment, the pointer type's parent must be AttachmentPtr.
        EXPECT_EQ(ptr->getParentName(), std::string(row.parent) + "Ptr");
        // Compares addresses, so the content type must be the very object the factory returns and
        // not just one of the same name.
        EXPECT_EQ(&ptr->getContentType(), FieldContainerFactory::the()->findType(row.name));
        for(const char* prefix : PointerFieldPrefixes)
        {
            // For the prefix "MFRec" and the row ForwardStage this gives "MFRecForwardStagePtr".
            const std::string fieldTypeName = prefix + name + "Ptr";
            auto*             fieldType = dynamic_cast<FieldType*>(TypeFactory::the()->findType(fieldTypeName.c_str()));
            if(!row.pointerFields)
            {
                // Null is the wanted result here, so the loop has to go on to the next prefix
                // before the lines below dereference the pointer.
                EXPECT_EQ(fieldType, nullptr) << fieldTypeName;
                continue;
            }
            ASSERT_NE(fieldType, nullptr) << fieldTypeName;
            // "SFWeak" gives true and "MFWeak" false; the flag then picks both the expected base
            // field type and the expected cardinality.
            const bool single = prefix[0] == 'S';
            EXPECT_EQ(fieldType->getParentName(),
                      single ? "FieldContainerPtrSFieldBase" : "FieldContainerPtrMFieldBase");
            EXPECT_EQ(fieldType->getCardinality(), single ? FieldType::SingleField : FieldType::MultiField);
            EXPECT_EQ(&fieldType->getContentType(), ptr);
        }
    }
    // The loop above reaches types only through strings. These lines go through the C++ names, so
    // the typedefs and their type objects must also be usable from code that links the library.
    EXPECT_EQ(SFUnrecCamerasAttachmentPtr::getClassType().getName(), "SFUnrecCamerasAttachmentPtr");
    EXPECT_EQ(SFWeakFilenameAttachmentPtr::getClassType().getName(), "SFWeakFilenameAttachmentPtr");
    EXPECT_EQ(MFUnrefdBlendSeparateChunkPtr::getClassType().getName(), "MFUnrefdBlendSeparateChunkPtr");
    EXPECT_EQ(SFWeakColorLensStagePtr::getClassType().getName(), "SFWeakColorLensStagePtr");
    EXPECT_EQ(&FieldTraits<ForwardStage*>::getType(), TypeFactory::the()->findType("ForwardStagePtr"));
}

// Walks the ids from a row's firstId upwards, one for each field, and must arrive at nextId. A
// field that is added, dropped or moved without a change to the row breaks the count or an id.
TEST(Registration, FieldsTakeTheIdsAfterTheirParentsWithExternalDescriptions)
{
    for(const TypeRow& row : stagesmithTypes())
    {
        SCOPED_TRACE(row.name);
        FieldContainerType* type = FieldContainerFactory::the()->findType(row.name);
        ASSERT_NE(type, nullptr);
        // The count includes inherited fields, and ids start at 1, so it is one less than the next
        // free id: a next id of 6 means 5 descriptions.
        EXPECT_EQ(type->getNumFieldDescs(), row.nextId - 1);
        UInt32 id = row.firstId;
        // The row has to list its fields in id order, because the expected id comes from the
        // position in the list alone.
        for(const std::string& field : row.fields)
        {
            const FieldDescriptionBase* desc = type->getFieldDesc(field.c_str());
            ASSERT_NE(desc, nullptr) << field;
            EXPECT_EQ(desc->getFieldId(), id);
            // The one is made a BitVector before the shift, so the shift isn't done in int and
            // high ids are not limited by int's width.
            EXPECT_EQ(desc->getFieldMask(), BitVector(1) << id);
            EXPECT_FALSE(desc->isInternal());
            EXPECT_EQ(desc->getFlags(), 0x100u);
            // Looking a field up by id must lead to the same description object as looking it up
            // by name.
            EXPECT_EQ(type->getFieldDesc(id), desc);
            ++id;
        }
        // By now id has moved on once per listed field. With a firstId of 5 and one field it is 6,
        // so a row whose list is too short or too long for its range fails here.
        EXPECT_EQ(id, row.nextId);
    }

    // These masks are written out instead of being computed from ids, so a shift in the ids shows
    // even if the rows were changed along with it. 0x20 is 1 << 5, which puts cameras at id 5 and
    // the next free id at 6.
    EXPECT_EQ(CamerasAttachment::CamerasFieldMask, 0x20u);
    EXPECT_EQ(CamerasAttachment::NextFieldMask, 0x40u);
    EXPECT_EQ(FilenameAttachment::FilenameFieldMask, 0x20u);
    EXPECT_EQ(FilenameAttachment::NextFieldMask, 0x40u);
    EXPECT_EQ(TestingStage::ForegroundsFieldMask, 0x200u);
    EXPECT_EQ(TestingStage::NextFieldMask, 0x400u);
    // ForwardStage adds no fields of its own, so the first free mask stays that of its parent.
    EXPECT_EQ(ForwardStage::NextFieldMask, SimpleStage::NextFieldMask);
    EXPECT_EQ(DMLightChunk::EffectiveRangeFieldMask, 0x20000u);
    EXPECT_EQ(DMLightChunk::NextFieldMask, 0x40000u);
    EXPECT_EQ(InvariantTransform::RelativeToScreenSizeFieldMask, 0x10u);
    EXPECT_EQ(InvariantTransform::NextFieldMask, 0x20u);
    EXPECT_EQ(LastVisibleTimeTrackingGroup::TimeStampFieldMask, 0x10u);
    EXPECT_EQ(LastVisibleTimeTrackingGroup::NextFieldMask, 0x20u);
    EXPECT_EQ(BlendSeparateChunk::AlphaEquationFieldMask, 0x4000u);
    EXPECT_EQ(BlendSeparateChunk::NextFieldMask, 0x8000u);
    EXPECT_EQ(ColorMappingStage::BufferFormatFieldMask, 0x200u);
    EXPECT_EQ(ColorMappingStage::EnableReadBackFieldMask, 0x4000000u);
    // This is 1 << 30, which leaves 1 << 31 as the next mask. One more field in this class or in a
    // parent would move NextFieldMask to 1 << 32, past 32 bits.
    EXPECT_EQ(ColorMappingStage::UseExternalRenderTargetResolutionFieldMask, 0x40000000u);
    EXPECT_EQ(ColorMappingStage::NextFieldMask, 0x80000000u);
    EXPECT_EQ(ColorMappingStageData::ColorMappingMaterialFieldMask, 0x20u);
    EXPECT_EQ(ColorMappingStageData::GBufferShaderFieldMask, 0x1000u);
    EXPECT_EQ(ColorMappingStageData::NextFieldMask, 0x2000u);
    EXPECT_EQ(ColorLensStage::GBufferFieldMask, 0x200u);
    EXPECT_EQ(ColorLensStage::PixelFormatsFieldMask, 0x1000u);
    EXPECT_EQ(ColorLensStage::UseOwnPostProcessingStageFieldMask, 0x10000u);
    EXPECT_EQ(ColorLensStage::NextFieldMask, 0x20000u);
    // Equal masks mean that this class adds no field to those of StageData.
    EXPECT_EQ(ColorLensStageData::NextFieldMask, StageData::NextFieldMask);
    // 0x4 is 1 << 2, a lower bit than in the masks above, because at most one field comes before
    // this one.
    EXPECT_EQ(GBufferStageRenderTarget::PixelformatFieldMask, 0x4u);
    EXPECT_EQ(GBufferStageRenderTarget::ReadBackFieldMask, 0x20u);
    EXPECT_EQ(GBufferStageRenderTarget::NextFieldMask, 0x40u);
    EXPECT_EQ(GBufferStage::RenderTargetsFieldMask, 0x200u);
    EXPECT_EQ(GBufferStage::PixelFormatsFieldMask, 0x1000u);
    EXPECT_EQ(GBufferStage::DefaultShaderProgramFieldMask, 0x20000u);
    EXPECT_EQ(GBufferStage::NextFieldMask, 0x40000u);
    EXPECT_EQ(DeferredMappingStage::PixelFormatsFieldMask, 0x40000u);
    EXPECT_EQ(DeferredMappingStage::LightsFieldMask, 0x800000u);
    EXPECT_EQ(DeferredMappingStage::NextFieldMask, 0x1000000u);
    EXPECT_EQ(DeferredMappingStageData::GBufferTargetFieldMask, 0x20u);
    EXPECT_EQ(DeferredMappingStageData::BlendChunkFieldMask, 0x800u);
    EXPECT_EQ(DeferredMappingStageData::NextFieldMask, 0x1000u);
}

TEST(Registration, DescriptionsCarryTheirDocumentation)
{
    // The text is compared to the last character, including the line break at its end.
    EXPECT_EQ(CamerasAttachment::getClassType().getDocumentation(),
              "Intended to hold the cameras of scene (CameraRecPtrs)\n");
    EXPECT_EQ(FilenameAttachment::getClassType().getDocumentation(), "Intended to hold a filename with full path.\n");
    // The two literals join into one string, and ForwardStage and TestingStage must both carry it.
    const std::string stageDoc = "Stage for normal forward rendering which disables the default partition in "
                                 "contrast to OSGSimpleStage.\n";
    EXPECT_EQ(ForwardStage::getClassType().getDocumentation(), stageDoc);
    EXPECT_EQ(TestingStage::getClassType().getDocumentation(), stageDoc);
    EXPECT_EQ(DMLightChunk::getClassType().getDocumentation(), "Based on OSGDSLightChunk.\n");
    EXPECT_EQ(LastVisibleTimeTrackingGroup::getClassType().getDocumentation(), "");
    EXPECT_EQ(BlendSeparateChunk::getClassType().getDocumentation(), "");
    EXPECT_EQ(ColorMappingStageData::getClassType().getDocumentation(), "Data use for rendering\n");
    EXPECT_EQ(DeferredMappingStageData::getClassType().getDocumentation(), "Based of OSGDeferredShadingStageData.\n");

    EXPECT_EQ(CamerasAttachment::getClassType().getFieldDesc("cameras")->getDocumentation(), "");
    EXPECT_EQ(FilenameAttachment::getClassType().getFieldDesc("filename")->getDocumentation(), "");
    EXPECT_EQ(TestingStage::getClassType().getFieldDesc("foregrounds")->getDocumentation(),
              "The foregrounds used by this viewport.\n");
    // Stricter than the check made for each row, which stops after the version: here the rest of
    // the XML declaration, with the blank before its end, must match too.
    EXPECT_EQ(DMLightChunk::getClassType().getFcdXML().rfind("<?xml version=\"1.0\" ?>", 0), 0u);
    // getClassname() is compared as a C string, character by character; EXPECT_EQ on two char
    // pointers would compare addresses.
    EXPECT_STREQ(ForwardStageBase::getClassname(), "ForwardStage");
    EXPECT_STREQ(DMLightChunkBase::getClassname(), "DMLightChunk");
}

// Covers two ways to a new container: the factory, which knows only a name, and the static
// functions of the Base classes, which must be exported to be called from this test program.
TEST(Registration, ContainersAreCreatedByTypeNameAndThroughTheExportedCreateFunctions)
{
    for(const TypeRow& row : stagesmithTypes())
    {
        SCOPED_TRACE(row.name);
        // The counted pointer keeps the new container alive for the checks and releases it at the
        // end of each pass.
        FieldContainerRecPtr byName = FieldContainerFactory::the()->createContainer(row.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->getType().getName(), row.name);
    }
    // The functions are called on the Base classes but return pointers to the derived types, which
    // is why they fit these variables without a cast.
    ForwardStageRecPtr                 forward  = ForwardStageBase::create();
    TestingStageRecPtr                 testing  = TestingStageBase::create();
    InvariantTransformRecPtr           invar    = InvariantTransformBase::create();
    // Passes the local flags explicitly, while the other createLocal() calls below rely on the
    // default argument.
    BlendSeparateChunkRecPtr           blend    = BlendSeparateChunkBase::createLocal(FCLocal::All);
    DMLightChunkRecPtr                 light    = DMLightChunkBase::createLocal();
    FilenameAttachmentRecPtr           filename = FilenameAttachmentBase::create();
    CamerasAttachmentRecPtr            cameras  = CamerasAttachmentBase::create();
    LastVisibleTimeTrackingGroupRecPtr tracking = LastVisibleTimeTrackingGroupBase::create();
    ColorMappingStageRecPtr            mapping  = ColorMappingStageBase::create();
    ColorMappingStageDataRecPtr        data     = ColorMappingStageDataBase::createLocal();
    GBufferStageRecPtr                 gBuffer  = GBufferStageBase::create();
    GBufferStageRenderTargetRecPtr     target   = GBufferStageRenderTargetBase::create();
    DeferredMappingStageRecPtr         deferred = DeferredMappingStageBase::create();
    DeferredMappingStageDataRecPtr     shading  = DeferredMappingStageDataBase::createLocal();
    // The vector holds plain pointers to the common base and no references; the counted pointers
    // above keep the containers alive during the loop.
    for(FieldContainer* fc : std::vector<FieldContainer*>{forward, testing, invar, blend, light, filename, cameras,
                                                          tracking, mapping, data, gBuffer, target, deferred, shading})
        EXPECT_NE(fc, nullptr);
    EXPECT_EQ(&forward->getType(), &ForwardStage::getClassType());
    EXPECT_EQ(ForwardStageBase::getClassTypeId(), ForwardStage::getClassType().getId());
    EXPECT_EQ(FilenameAttachmentBase::getClassGroupId(), FilenameAttachment::getClassType().getGroupId());
    // Attachments are kept by group id, so two kinds need different groups to sit on one node
    // without replacing each other.
    EXPECT_NE(FilenameAttachmentBase::getClassGroupId(), CamerasAttachmentBase::getClassGroupId());
    // The size must be that of the most derived class, though the call goes through a virtual
    // interface that the base classes share.
    EXPECT_EQ(forward->getContainerSize(), sizeof(ForwardStage));
}

// Checks what the library sets up beside its field container types: the state chunk classes of its
// two chunks, and the OpenGL extensions and functions its classes ask for.
TEST(Registration, ChunkClassesAndExtensionsAreRegistered)
{
    const StateChunkClass* dmLight = DMLightChunk::getStaticClass();
    EXPECT_EQ(dmLight->getName(), "DMLight");
    EXPECT_EQ(dmLight->getNumSlots(), 1);
    EXPECT_EQ(dmLight->getPriority(), 170);
    const StateChunkClass* separate = BlendSeparateChunk::getStaticClass();
    EXPECT_EQ(separate->getName(), "BlendSeparate");
    EXPECT_EQ(separate->getNumSlots(), 1);
    EXPECT_EQ(separate->getPriority(), 50);
    // OpenSG uses the class id to find a chunk's place in a State. If these ids were the same, the
    // new chunk and the stock one would compete for one slot.
    EXPECT_NE(separate->getId(), BlendChunk::getStaticClassId());
    EXPECT_NE(dmLight->getId(), LightChunk::getStaticClassId());

    // Registered in the post-factory init phase; each id names its extension.
    const std::pair<UInt32, const char*> extensions[] = {
        {BlendSeparateChunk::_extBlend, "GL_EXT_blend_color"},
        {BlendSeparateChunk::_extImaging, "GL_ARB_imaging"},
        {BlendSeparateChunk::_extBlendSubtract, "GL_EXT_blend_subtract"},
        {BlendSeparateChunk::_extBlendMinMax, "GL_EXT_blend_minmax"},
        {BlendSeparateChunk::_extBlendLogicOp, "GL_EXT_blend_logic_op"},
        {BlendSeparateChunk::_extBlendFuncSeparate, "GL_EXT_blend_func_separate"},
        {BlendSeparateChunk::_extBlendEquationSeparate, "GL_EXT_blend_equation_separate"}};
    for(const auto& ext : extensions)
    {
        // The invalid id has to be ruled out before it is used to ask for a name, hence ASSERT
        // here and EXPECT for the name.
        ASSERT_NE(ext.first, UInt32(Window::invalidExtensionID)) << ext.second;
        EXPECT_EQ(Window::getRegisteredExtensionName(ext.first), ext.second);
    }
    const std::pair<UInt32, const char*> colorMappingExtensions[] = {
        {ColorMappingStage::_uiFramebufferObjectExt, "GL_EXT_framebuffer_object"},
        {ColorMappingStage::_uiFramebufferBlitExt, "GL_EXT_framebuffer_blit"}};
    for(const auto& ext : colorMappingExtensions)
    {
        ASSERT_NE(ext.first, UInt32(Window::invalidExtensionID)) << ext.second;
        EXPECT_EQ(Window::getRegisteredExtensionName(ext.first), ext.second);
    }
    // These are ids given out at registration, not function pointers. OpenSG looks the pointers up
    // later for each window, so the test needs no OpenGL context.
    for(UInt32 func : {ColorMappingStage::_uiFuncDrawBuffers, ColorMappingStage::_uiFuncBindFramebuffer,
                       ColorMappingStage::_uiFuncBlitFramebuffer})
        EXPECT_NE(func, UInt32(Window::invalidFunctionID));
    for(UInt32 func : {BlendSeparateChunk::_funcBlendColor, BlendSeparateChunk::_funcBlendEquation,
                       BlendSeparateChunk::_funcBlendEquationExt, BlendSeparateChunk::_funcBlendFuncSeparateExt,
                       BlendSeparateChunk::_funcBlendEquationSeparateExt})
        EXPECT_NE(func, UInt32(Window::invalidFunctionID));
}

// Dumps each container into a captured log. The line must hold "Dump", the type's name and "NI",
// for example "Dump ForwardStage NI".
TEST(Registration, DumpWritesOneLineNamingTheType)
{
    FieldContainerRecPtr containers[] = {CamerasAttachment::create(),
                                         FilenameAttachment::create(),
                                         ForwardStage::create(),
                                         TestingStage::create(),
                                         DMLightChunk::create(),
                                         InvariantTransform::create(),
                                         BlendSeparateChunk::create(),
                                         ColorMappingStage::create(),
                                         ColorMappingStageData::create(),
                                         GBufferStage::create(),
                                         GBufferStageRenderTarget::create(),
                                         HDRWithPostprocessingStage::create(),
                                         HDRWithPostprocessingStageData::create(),
                                         PostprocessingStage::create(),
                                         PostprocessingStageData::create(),
                                         DeferredMappingStage::create(),
                                         DeferredMappingStageData::create()};
    for(FieldContainer* fc : containers)
    {
        // A new capture for each container, in place before dump() is called, so the count below
        // covers the output of this one container only.
        OSGTest::SceneGraphLogCapture log(LOG_LOG);
        fc->dump();
        // Pushes out whatever the log still buffers, so that the text has arrived before the
        // pieces are counted.
        osgLog().flushMessage();
        // Also guards the access to the first piece on the next line.
        ASSERT_EQ(log.pieces().size(), 1u) << fc->getType().getName();
        EXPECT_NE(log.pieces()[0].find("Dump " + fc->getType().getName() + " NI"), std::string::npos);
    }
    // The tracking group dumps the group first.
    LastVisibleTimeTrackingGroupRecPtr tracking = LastVisibleTimeTrackingGroup::create();
    // Kept out of the loop because this type writes more than its own line: the count of one would
    // not hold, so only the last piece is compared.
    OSGTest::SceneGraphLogCapture      log(LOG_LOG);
    tracking->dump();
    osgLog().flushMessage();
    ASSERT_FALSE(log.pieces().empty());
    EXPECT_NE(log.pieces().back().find("Dump LastVisibleTimeTrackingGroup NI"), std::string::npos);
}

} // namespace
