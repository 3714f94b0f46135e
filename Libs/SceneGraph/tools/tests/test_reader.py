"""The reader: what a description says, and the descriptions it refuses."""

import os
import tempfile
import unittest

from fcdtest import description, field, parse
from fcd import reader


class ReadsDescriptions(unittest.TestCase):
    def test_fields_keep_their_order_and_get_their_names(self):
        c = parse(description(fields=(
            field("near", "Real32", defaultValue="0.1f") +
            field("names", "std::string", cardinality="multi", access="protected") +
            field("beacon", "Node", category="weakpointer", visibility="internal") +
            field("target", "NodePtr", cardinality="multi") +
            field("core", "NodeCore", category="childpointer", linkParentField="parents") +
            field("parent", "Node", category="parentpointer") +
            field("attachments", "AttachmentPtrMap", category="map", fieldHeader="OpenSG/OSGAttachmentMapFields.h"))))
        self.assertEqual([f.name for f in c.fields],
                         ["near", "names", "beacon", "target", "core", "parent", "attachments"])
        # (field type, member, category, multi, internal, protected)
        self.assertEqual([(f.field_class, f.member, f.category, f.multi, f.internal, f.protected) for f in c.fields], [
            ("SFReal32", "_sfNear", "data", False, False, False),
            ("MFString", "_mfNames", "data", True, False, True),
            ("SFWeakNodePtr", "_sfBeacon", "weakpointer", False, True, False),
            ("MFUnrecNodePtr", "_mfTarget", "pointer", True, False, False),
            ("SFUnrecChildNodeCorePtr", "_sfCore", "childpointer", False, False, False),
            ("SFParentNodePtr", "_sfParent", "parentpointer", False, False, False),
            ("SFAttachmentPtrMap", "_sfAttachments", "map", False, False, False),
        ])
        self.assertEqual(c.fields[3].type, "Node")
        self.assertEqual((c.fields[0].fid, c.fields[0].mask), ("NearFieldId", "NearFieldMask"))
        self.assertEqual(c.field_headers, ["OSGAttachmentMapFields.h"])
        self.assertEqual(c.doc, "Documentation of Probe.\n")

    def test_container_attributes(self):
        # (attributes, parent class, parent header, group, abstract)
        cases = [
            ({}, "FieldContainer", "OSGFieldContainer.h", "NULL", False),
            ({"parent": "Attachment"}, "Attachment", "OSGAttachment.h", "Probe", False),
            ({"parent": "Attachment", "group": "Labels"}, "Attachment", "OSGAttachment.h", "Labels", False),
            ({"parent": ""}, "ReflexiveContainer", "OSGReflexiveContainer.h", "NULL", False),
            ({"parent": "Stage", "parentClass": "StageParent", "parentHeader": "OpenSG/OSGStageParent.h",
              "structure": "abstract"}, "StageParent", "OSGStageParent.h", "NULL", True),
        ]
        for attrs, parent_class, parent_header, group, abstract in cases:
            with self.subTest(attrs=attrs):
                c = parse(description(**attrs))
                self.assertEqual((c.parent_class, c.parent_header, c.group, c.abstract),
                                 (parent_class, parent_header, group, abstract))

    def test_update_support_attributes(self):
        c = parse(description(changeCacheFields=" renderTarget\n  count ", sizeChangeFields="renderTarget",
                              renderCallbacks="true"))
        self.assertEqual((c.change_cache, c.size_change, c.render_callbacks), (["renderTarget", "count"],
                                                                                ["renderTarget"], True))
        c = parse(description())
        self.assertEqual((c.change_cache, c.size_change, c.render_callbacks), ([], [], False))

    def test_headers_are_collected_once_each(self):
        c = parse(description(fields=(
            field("a", "Vec2u", fieldHeader="OSGVecFields.h", defaultHeader="OSGDefaults.h") +
            field("b", "Vec2u", typeHeader="OpenSG/OSGVecFields.h", defaultHeader="OSGDefaults.h"))))
        self.assertEqual(c.field_headers, ["OSGVecFields.h"])
        self.assertEqual(c.default_headers, ["OSGDefaults.h"])


class RefusesBadDescriptions(unittest.TestCase):
    def test_errors_name_the_file_and_the_fault(self):
        # (description text, file type name, words the error must hold)
        cases = [
            ("<FieldContainer name='Probe'>", "Probe", "not well-formed XML"),
            ("<Container name='Probe'/>", "Probe", "root element must be FieldContainer"),
            (description(name="2Probe"), "2Probe", "invalid container name '2Probe'"),
            (description(), "Other", "must be named OSGProbe.fcd"),
            (description(parent="Node Core"), "Probe", "invalid parent name 'Node Core'"),
            (description(pointerfieldtypes="all"), "Probe", "pointerfieldtypes must be"),
            (description(childFields="many"), "Probe", "childFields must be"),
            (description(parentFields="many"), "Probe", "parentFields must be"),
            (description(fields=field("a-b", "Int32")), "Probe", "invalid name 'a-b'"),
            (description(fields=field("a", "")), "Probe", "Probe.a has no type"),
            (description(fields=field("a", "Int32", cardinality="many")), "Probe", "cardinality must be"),
            (description(fields=field("a", "Node", category="owner")), "Probe", "unknown category 'owner'"),
            (description(fields=field("a", "AttachmentPtrMap", category="map")), "Probe", "needs a fieldHeader"),
            (description(fields=field("a", "Node", category="childpointer")), "Probe", "needs linkParentField"),
            (description(fields=field("a", "Int32") + field("a", "Real32")), "Probe", "field a is described twice"),
            (description(changeCacheFields="a b-c"), "Probe", "changeCacheFields names an invalid field 'b-c'"),
            (description(changeCacheFields="a b a"), "Probe", "changeCacheFields names a field twice"),
            (description(changeCacheFields="a", sizeChangeFields="b"), "Probe",
             "sizeChangeFields names b, which changeCacheFields does not"),
        ]
        for text, name, words in cases:
            with self.subTest(words=words):
                with self.assertRaises(reader.FcdError) as e:
                    reader.Container(text, "/src/OSG%s.fcd" % name)
                self.assertIn(words, str(e.exception))

    def test_a_missing_file_is_an_error_not_a_crash(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "OSGProbe.fcd")
            with self.assertRaises(reader.FcdError) as e:
                reader.read(path)
            self.assertIn(path, str(e.exception))


if __name__ == "__main__":
    unittest.main()
