"""The emitter: a description in, the declarations and definitions it must give out."""

import unittest

from fcdtest import description, field, parse
from fcd import emit

# One field of each kind the generator treats differently.
PROBE_FIELDS = (
    field("count", "Int32", defaultValue="7") +
    field("size", "Vec3f", defaultValue="2") +
    field("label", "std::string", defaultValue='say &quot;hi&quot;', access="protected") +
    field("format", "GLenum", defaultValue="GL_RGBA") +
    field("formats", "GLenum", cardinality="multi") +
    field("target", "NodePtr") +
    field("items", "Node", category="pointer", cardinality="multi", copyOnCreate="false") +
    field("core", "NodeCore", category="childpointer", linkParentField="parents") +
    field("owner", "Node", category="parentpointer", cardinality="multi") +
    field("attachments", "AttachmentPtrMap", category="map", fieldHeader="OSGAttachmentMapFields.h"))


def probe(**attrs):
    attrs.setdefault("pointerfieldtypes", "single")
    attrs.setdefault("childFields", "multi")
    attrs.setdefault("parentFields", "both")
    return parse(description(fields=PROBE_FIELDS, **attrs))


def lines(text):
    return [line.strip() for line in text.split("\n")]


class Emits(unittest.TestCase):
    def assertInOrder(self, text, expected):
        """Each expected line is a line of text, in this order."""
        got = lines(text)
        at = -1
        for line in expected:
            self.assertIn(line, got[at + 1:], "missing or out of order: %s" % line)
            at = got.index(line, at + 1)

    def assertNoLine(self, text, words):
        self.assertFalse([line for line in lines(text) if words in line], "unexpected: %s" % words)


class FieldsHeader(Emits):
    def test_pointer_field_typedefs_follow_the_kinds_the_type_provides(self):
        text = emit.fields_h(probe())
        self.assertInOrder(text, [
            "typedef RefCountPtr<Probe, RecordedRefCountPolicy> ProbeRecPtr;",
            "static const FieldType &getPointerFieldType(FieldType::Cardinality card, RefPolicyKind kind);",
            "static const FieldType &getChildFieldType(FieldType::Cardinality card);",
            "static const FieldType &getParentFieldType(FieldType::Cardinality card);",
            "typedef PointerSField<Probe *, NoRefCountPolicy> SFUnrefdProbePtr;",
            "typedef PointerSField<Probe *, WeakRefCountPolicy> SFWeakProbePtr;",
            "typedef ChildPointerMField<Probe *, UnrecordedRefCountPolicy> MFUnrecChildProbePtr;",
            "typedef ParentPointerSField<Probe *> SFParentProbePtr;",
            "typedef ParentPointerMField<Probe *> MFParentProbePtr;",
        ])
        self.assertNoLine(text, "MFRecProbePtr")
        self.assertNoLine(text, "SFUnrecChildProbePtr")

    def test_a_type_without_pointer_fields_has_only_its_pointer_type(self):
        text = emit.fields_h(parse(description(pointerfieldtypes="none")))
        self.assertIn("static PointerType &getType(void);", lines(text))
        self.assertNoLine(text, "FieldType &get")
        self.assertNoLine(text, "Field<Probe *")


class BaseHeader(Emits):
    def test_field_ids_continue_the_parent_and_masks_follow_them(self):
        text = emit.base_h(probe())
        self.assertInOrder(text, [
            '#include "OSGFieldContainer.h"',
            '#include "OSGNodeFields.h"',
            '#include "OSGNodeCoreFields.h"',
            '#include "OSGAttachmentMapFields.h"',
            '#include "OSGProbeFields.h"',
            "class ProbeBase : public FieldContainer",
            "CountFieldId = Inherited::NextFieldId,",
            "SizeFieldId = CountFieldId + 1,",
            "AttachmentsFieldId = OwnerFieldId + 1,",
            "NextFieldId = AttachmentsFieldId + 1",
            "static constexpr BitVector CountFieldMask = (BitVector(1) << CountFieldId);",
            "typedef MFGLenum MFFormatsType;",
        ])
        empty = emit.base_h(parse(description()))
        self.assertIn("NextFieldId = Inherited::NextFieldId", lines(empty))

    def test_accessors_by_field_kind_and_access(self):
        text = emit.base_h(probe())
        self.assertInOrder(text, [
            "public:",
            "Int32 getCount(void) const;",
            "void setCount(const Int32 &value);",
            "const Vec3f &getSize(void) const;",
            "const GLenum &getFormats(const UInt32 index) const;",
            "GLenum &editFormats(const UInt32 index);",
            "Node *getTarget(void) const;",
            "void setTarget(Node * const value);",
            "void pushToItems(Node * const value);",
            "void assignItems(const MFUnrecNodePtr &value);",
            "void removeObjFromItems(Node * const value);",
            "void setCore(NodeCore * const value);",
            "Node *getOwner(const UInt32 index) const;",
            "EditFieldHandlePtr editHandleOwner(void);",
            "const SFAttachmentPtrMap *getSFAttachments(void) const;",
            "virtual bool unlinkParent(FieldContainer * const pParent, UInt16 const parentFieldId) override;",
            "static ProbeTransitPtr create         (void);",
            "protected:",
            "const std::string &getLabel(void) const;",
            "void setLabel(const std::string &value);",
            "MFParentNodePtr _mfOwner;",
            "virtual FieldContainer *createAspectCopy(const FieldContainer *pRefAspect) const override;",
        ])
        # Parent fields are set by linking only; a map has no value accessors.
        for words in ("setOwner", "pushToOwner", "editMFOwner", "getAttachments("):
            self.assertNoLine(text, words)

    def test_pass_through_members_for_the_hand_written_class_to_override(self):
        for attrs in ({}, {"parent": "", "structure": "abstract"}):
            with self.subTest(attrs=attrs):
                text = emit.base_h(probe(**attrs))
                self.assertInOrder(text, [
                    "public:",
                    "virtual void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;",
                    "virtual void dump   (UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;",
                    "static void initMethod(InitPhase ePhase);",
                    "protected:",
                ])

    def test_abstract_types_have_no_creation(self):
        text = emit.base_h(probe(structure="abstract"))
        for words in ("create", "shallowCopy"):
            self.assertNoLine(text, words)


class BaseSource(Emits):
    def test_registration_order_and_type_object(self):
        text = emit.base_cpp(probe(parent="Attachment", structure="abstract"))
        self.assertInOrder(text, [
            'FieldType SFUnrefdProbePtrType("SFUnrefdProbePtr", "FieldContainerPtrSFieldBase", ProbePtrType,',
            'FieldType SFWeakProbePtrType("SFWeakProbePtr", "FieldContainerPtrSFieldBase", ProbePtrType,',
            'FieldType MFUnrecChildProbePtrType("MFUnrecChildProbePtr", "FieldContainerChildPtrMFieldBase", '
            'ProbePtrType,',
            'FieldType SFParentProbePtrType("SFParentProbePtr", "FieldContainerParentPtrSFieldBase", ProbePtrType,',
            'FieldType MFParentProbePtrType("MFParentProbePtr", "FieldContainerParentPtrMFieldBase", ProbePtrType,',
            'PointerType ProbePtrType("ProbePtr", "AttachmentPtr", ProbeBase::_type, 0);',
            "FieldContainerType ProbeBase::_type(",
            '"Probe",', '"Attachment",', '"Probe",', "0,", "NULL,",
            "&Probe::initMethod,", "&Probe::exitMethod,", "&ProbeBase::classDescInserter,",
            "false,", "0,", "ProbeFcd,", '"Documentation of Probe.\\n");',
            "(void) card;",
            "return MFUnrecChildProbePtrType;",
            "return card == FieldType::SingleField ? SFParentProbePtrType : MFParentProbePtrType;",
        ])
        self.assertNoLine(text, "MFWeakProbePtrType(")
        self.assertNoLine(text, "createProbePrototype")

    def test_pass_through_members_call_the_parent_class(self):
        text = emit.base_cpp(probe(parentClass="StageParent"))
        self.assertInOrder(text, [
            "void ProbeBase::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)",
            "Inherited::changed(whichField, origin, details);",
            "void ProbeBase::dump(UInt32 uiIndent, const BitVector bvFlags) const",
            "Inherited::dump(uiIndent, bvFlags);",
            "void ProbeBase::initMethod(InitPhase ePhase)",
            "Inherited::initMethod(ePhase);",
        ])
        # The type object names the hand-written class's initMethod, which is the
        # generated one unless the class declares its own.
        self.assertIn("&Probe::initMethod,", lines(text))
        self.assertIn("typedef StageParent Inherited;", lines(emit.base_h(probe(parentClass="StageParent"))))

    def test_both_cardinalities_register_multi_fields_first(self):
        text = emit.base_cpp(parse(description()))
        self.assertInOrder(text, [
            'FieldType MFUnrefdProbePtrType("MFUnrefdProbePtr", "FieldContainerPtrMFieldBase", ProbePtrType,',
            'FieldType MFWeakProbePtrType("MFWeakProbePtr", "FieldContainerPtrMFieldBase", ProbePtrType,',
            'FieldType SFUnrefdProbePtrType("SFUnrefdProbePtr", "FieldContainerPtrSFieldBase", ProbePtrType,',
            "&createProbePrototype,",
            "return MFUnrefdProbePtrType;",
            "(void) oType;",
        ])

    def test_default_values_and_copies(self):
        text = emit.base_cpp(probe())
        self.assertInOrder(text, [
            '#include "OSGProbe.h"',
            '#include "OSGNode.h"',
            '#include "OSGNodeCore.h"',
            '#include "OSGGL.h"',
            "ProbeBase::ProbeBase(void) :",
            "Inherited(),",
            "_sfCount(Int32(7)),",
            "_sfSize(Vec3f(2, 2, 2)),",
            '_sfLabel(std::string("say \\"hi\\"")),',
            "_sfFormat(GLenum(GL_RGBA)),",
            "_mfFormats(),",
            "_sfTarget(),",
            "_sfCore(this, CoreFieldId, NodeCore::ParentsFieldId),",
            "_sfAttachments(this, AttachmentsFieldId)",
            "ProbeBase::ProbeBase(const ProbeBase &source) :",
            "Inherited(source),",
            "_sfCount(source._sfCount),",
            "_sfTarget(),",
            "_sfCore(this, CoreFieldId, NodeCore::ParentsFieldId),",
        ])
        # A copy shares the pointer targets, except those that must not be shared.
        self.assertIn("pThis->setTarget(source->_sfTarget.getValue());", lines(text))
        self.assertNoLine(text, "pThis->pushToItems(source")

    def test_field_descriptions_and_binary_copy(self):
        text = emit.base_cpp(probe())
        self.assertInOrder(text, [
            "pDesc = new MFGLenum::Description(",
            '"formats",',
            "FormatsFieldId, FormatsFieldMask,",
            "Field::MFDefaultFlags,",
            "static_cast<FieldEditMethodSig>(&ProbeBase::editHandleFormats),",
            "if(FieldBits::NoField != (FormatsFieldMask & whichField))",
            "returnValue += _mfFormats.getBinSize();",
            "void ProbeBase::copyFromBin(BinaryDataHandler &pMem, ConstFieldMaskArg whichField)",
            "if(FieldBits::NoField != (FormatsFieldMask & whichField))",
            "editMField(FormatsFieldMask, _mfFormats);",
            "_mfFormats.copyFromBin(pMem);",
        ])

    def test_parent_links_and_release(self):
        text = emit.base_cpp(probe())
        self.assertInOrder(text, [
            "void ProbeBase::resolveLinks(void)",
            "static_cast<Probe *>(this)->setTarget(NULL);",
            "static_cast<Probe *>(this)->clearItems();",
            "static_cast<Probe *>(this)->setCore(NULL);",
            "_sfAttachments.clear();",
            "_mfFormats.terminateShare(Thread::getCurrentAspect(), oOffsets);",
            "bool ProbeBase::linkParent(FieldContainer * const pParent, UInt16 const childFieldId,",
            "if(parentFieldId == OwnerFieldId)",
            "_mfOwner.push_back(pTypedParent, childFieldId);",
            "return Inherited::linkParent(pParent, childFieldId, parentFieldId);",
            "bool ProbeBase::unlinkParent(FieldContainer * const pParent, UInt16 const parentFieldId)",
            "Int32 iParentIdx = _mfOwner.findIndex(pTypedParent);",
            "_mfOwner.erase(iParentIdx);",
        ])
        self.assertNoLine(text, "setOwner(")

    def test_the_description_is_embedded_verbatim(self):
        # Text that would end the usual raw-string delimiter.
        text = description().replace("Documentation of Probe.", 'A )fcd" in the text, \\n and "quotes".')
        source = emit.base_cpp(parse(text))
        self.assertIn('const Char8 *const ProbeFcd = R"fcd1(%s)fcd1";' % text, source)
        self.assertIn('"A )fcd\\" in the text, \\\\n and \\"quotes\\".\\n");', source)


class UpdateSupport(Emits):
    """A stage that reacts to its fields at its next update, and a core with render callbacks."""

    def stage(self, **attrs):
        attrs.setdefault("changeCacheFields", "renderTarget count formats")
        attrs.setdefault("sizeChangeFields", "renderTarget")
        attrs.setdefault("renderCallbacks", "true")
        return probe(**attrs)

    def test_the_change_cache_collects_the_named_fields(self):
        header = emit.base_h(self.stage())
        self.assertInOrder(header, [
            "static constexpr BitVector NextFieldMask = (BitVector(1) << NextFieldId);",
            "static constexpr BitVector ChangeCacheMask = RenderTargetFieldMask | CountFieldMask | FormatsFieldMask;",
            "static constexpr BitVector SizeChangeMask = RenderTargetFieldMask;",
            "protected:",
            "BitVector _changeCache = 0;",
            "bool _sizeChanged = false;",
        ])
        source = emit.base_cpp(self.stage())
        # Collected before the parent class hears of the change.
        self.assertInOrder(source, [
            "void ProbeBase::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)",
            "_changeCache |= whichField & ChangeCacheMask;",
            "if((whichField & SizeChangeMask) != 0)",
            "_sizeChanged = true;",
            "Inherited::changed(whichField, origin, details);",
            "void ProbeBase::dump(UInt32 uiIndent, const BitVector bvFlags) const",
        ])

        # Without a size field there is no size flag; without the lists nothing at all.
        header = emit.base_h(self.stage(sizeChangeFields=""))
        self.assertIn("BitVector _changeCache = 0;", lines(header))
        self.assertNoLine(header, "SizeChange")
        self.assertNoLine(header, "_sizeChanged")
        self.assertNoLine(emit.base_cpp(self.stage(sizeChangeFields="")), "_sizeChanged")
        for text in (emit.base_h(probe()), emit.base_cpp(probe())):
            self.assertNoLine(text, "_changeCache")
            self.assertNoLine(text, "ChangeCacheMask")

    def test_render_callbacks_are_registered_after_the_parents_in_factory_post(self):
        source = emit.base_cpp(self.stage())
        self.assertIn('#include "OSGRenderAction.h"', lines(source))
        self.assertInOrder(source, [
            "void ProbeBase::initMethod(InitPhase ePhase)",
            "Inherited::initMethod(ePhase);",
            "if(ePhase != TypeBase::FactoryPost)",
            "return;",
            "RenderAction::registerEnterDefault(Probe::getClassType(), [](NodeCore *const core, Action *action) {",
            "return static_cast<Probe *>(core)->renderEnter(action);",
            "RenderAction::registerLeaveDefault(Probe::getClassType(), [](NodeCore *const core, Action *action) {",
            "return static_cast<Probe *>(core)->renderLeave(action);",
            "void ProbeBase::classDescInserter(TypeObject &oType)",
        ])
        plain = emit.base_cpp(self.stage(renderCallbacks="false"))
        self.assertNoLine(plain, "OSGRenderAction.h")
        self.assertNoLine(plain, "registerEnterDefault")

    def test_the_same_description_gives_the_same_text(self):
        # Generated files are rewritten only when their text changes; the lists keep their order.
        first = emit.outputs(self.stage())
        self.assertEqual(first, emit.outputs(self.stage()))
        reordered = emit.base_h(self.stage(changeCacheFields="formats count renderTarget"))
        self.assertIn("static constexpr BitVector ChangeCacheMask = FormatsFieldMask | CountFieldMask | "
                      "RenderTargetFieldMask;", lines(reordered))


class Outputs(unittest.TestCase):
    def test_three_files_named_after_the_type(self):
        self.assertEqual(sorted(emit.outputs(parse(description()))),
                         ["OSGProbeBase.cpp", "OSGProbeBase.h", "OSGProbeFields.h"])


if __name__ == "__main__":
    unittest.main()
