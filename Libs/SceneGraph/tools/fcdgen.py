#!/usr/bin/env python3
"""Field-container base generator of the scene-graph library.

Reads one field-container description (OSG<X>.fcd, XML) and writes the generated
part of the type X:

  OSG<X>Fields.h   pointer traits, pointer-field typedefs and X's pointer typedefs
  OSG<X>Base.h     class XBase: field ids and masks, storage, accessors, handles,
                   binary copy, synchronisation, creation family, type object
  OSG<X>Base.cpp   the registration objects (pointer field types, pointer type,
                   container type with the description text embedded verbatim)
                   and the out-of-line members

The hand-written class X (OSG<X>.h/.cpp) derives from XBase. See
Libs/SceneGraph/README.md ("Adding a field-container type") for the format.

Usage: fcdgen.py --out <dir> <OSGX.fcd> [more .fcd files]
Only the standard library is used.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET


class FcdError(Exception):
    pass


# C++ value type (as written in the description) -> field type suffix (SF<suffix>/MF<suffix>).
VALUE_SUFFIX = {
    "bool": "Bool",
    "std::string": "String",
    "Char8": "Char8",
    "Int8": "Int8", "UInt8": "UInt8",
    "Int16": "Int16", "UInt16": "UInt16",
    "Int32": "Int32", "UInt32": "UInt32",
    "Int64": "Int64", "UInt64": "UInt64",
    "Real32": "Real32", "Real64": "Real64",
    "Time": "Time",
    "GLenum": "GLenum",
    "BitVector": "BitVector",
}

# Value types returned by value from the generated getters; all others by const reference.
BY_VALUE = {"bool", "Int32", "Real32"}

# Value types with several components, for default values given with one component.
COMPONENTS = {
    "Vec2f": 2, "Vec3f": 3, "Vec4f": 4,
    "Vec2d": 2, "Vec3d": 3, "Vec4d": 4,
    "Vec2i": 2, "Vec3i": 3, "Vec4i": 4,
    "Vec2u": 2, "Vec3u": 3, "Vec4u": 4,
    "Pnt2f": 2, "Pnt3f": 3, "Pnt4f": 4,
    "Pnt2d": 2, "Pnt3d": 3, "Pnt4d": 4,
    "Color3f": 3, "Color4f": 4,
    "Color3ub": 3, "Color4ub": 4,
}

POINTER_CATEGORIES = {"pointer", "weakpointer", "childpointer", "parentpointer"}
POLICIES = [("Unrefd", "NoRefCountPolicy"), ("Rec", "RecordedRefCountPolicy"),
            ("Unrec", "UnrecordedRefCountPolicy"), ("Weak", "WeakRefCountPolicy")]
FIELD_TYPE_ORDER = [("MF", "Unrefd"), ("MF", "Rec"), ("MF", "Unrec"), ("MF", "Weak"),
                    ("SF", "Unrefd"), ("SF", "Rec"), ("SF", "Unrec"), ("SF", "Weak")]
ROOT_PARENTS = ("", "ReflexiveContainer")


def cap(name):
    return name[:1].upper() + name[1:]


def map_header(path):
    """Headers named the OpenSG way ("OpenSG/OSGNode.h") live flat in our include path."""
    if not path:
        return None
    path = path.strip()
    if path.startswith("OpenSG/"):
        path = path[len("OpenSG/"):]
    return path


def flag(value, default=False):
    if value is None:
        return default
    return value.strip().lower() in ("true", "yes", "1")


class Field:
    def __init__(self, elem, owner):
        a = elem.attrib
        self.name = a.get("name", "").strip()
        if not re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", self.name):
            raise FcdError("field of %s has an invalid name '%s'" % (owner, self.name))
        self.cname = cap(self.name)
        raw_type = a.get("type", "").strip()
        if not raw_type:
            raise FcdError("field %s.%s has no type" % (owner, self.name))
        card = a.get("cardinality", "single").strip()
        if card not in ("single", "multi"):
            raise FcdError("field %s.%s: cardinality must be single or multi" % (owner, self.name))
        self.multi = card == "multi"
        self.category = a.get("category", "").strip() or "data"
        # "FooPtr" as a type names a pointer to Foo, as in the descriptions of the stage library.
        if self.category == "data" and raw_type.endswith("Ptr") and raw_type not in VALUE_SUFFIX \
                and raw_type != "AttachmentPtrMap":
            self.category = "pointer"
            raw_type = raw_type[:-3]
        if self.category == "pointer" and raw_type.endswith("Ptr"):
            raw_type = raw_type[:-3]
        if self.category not in POINTER_CATEGORIES | {"data", "map"}:
            raise FcdError("field %s.%s: unknown category '%s'" % (owner, self.name, self.category))
        self.type = raw_type
        self.internal = a.get("visibility", "external").strip() == "internal"
        self.protected = a.get("access", "public").strip() in ("protected", "private")
        self.default = a.get("defaultValue")
        if elem.text and elem.text.strip():
            self.doc = elem.text.strip() + "\n"
        else:
            self.doc = ""
        self.link_parent = a.get("linkParentField", "").strip()
        self.copy_on_create = flag(a.get("copyOnCreate"), True)
        # Storage headers are needed where the class is declared, default-value headers only
        # where the constructor is defined.
        self.field_headers = [h for h in (map_header(a.get("fieldHeader")), map_header(a.get("typeHeader"))) if h]
        self.default_headers = [h for h in (map_header(a.get("defaultHeader")),) if h]
        if self.category == "map" and not self.field_headers:
            raise FcdError("map field %s.%s needs a fieldHeader" % (owner, self.name))
        if self.category == "childpointer" and not self.link_parent:
            raise FcdError("child field %s.%s needs linkParentField" % (owner, self.name))

    # --- classification -------------------------------------------------
    @property
    def is_pointer(self):
        return self.category in POINTER_CATEGORIES

    @property
    def is_value(self):
        return self.category == "data"

    @property
    def is_map(self):
        return self.category == "map"

    @property
    def is_parent(self):
        return self.category == "parentpointer"

    @property
    def is_child(self):
        return self.category == "childpointer"

    @property
    def prefix(self):
        return "MF" if self.multi else "SF"

    @property
    def field_class(self):
        """The typedef name of the field's storage class."""
        if self.is_value:
            return self.prefix + VALUE_SUFFIX.get(self.type, self.type)
        if self.is_map:
            return self.prefix + self.type
        if self.category == "pointer":
            return self.prefix + "Unrec" + self.type + "Ptr"
        if self.category == "weakpointer":
            return self.prefix + "Weak" + self.type + "Ptr"
        if self.is_child:
            return self.prefix + "UnrecChild" + self.type + "Ptr"
        return self.prefix + "Parent" + self.type + "Ptr"

    @property
    def member(self):
        return "_" + self.prefix.lower() + self.cname

    @property
    def mask(self):
        return self.cname + "FieldMask"

    @property
    def fid(self):
        return self.cname + "FieldId"

    @property
    def ret_type(self):
        if self.is_pointer:
            return self.type + " *"
        if self.type in BY_VALUE:
            return self.type + " "
        return "const " + self.type + " &"

    def default_init(self):
        """The constructor argument of the field for a default-constructed container."""
        if self.is_child:
            return "this, %s, %s::%sFieldId" % (self.fid, self.type, cap(self.link_parent))
        if self.is_map:
            return "this, %s" % self.fid
        if self.is_pointer or self.multi:
            return ""
        value = (self.default or "").strip()
        if not value or value == "NULL":
            return ""
        if self.type == "std::string":
            if value.startswith('"'):
                return "std::string(%s)" % value
            return "std::string(%s)" % cpp_string(value)
        n = COMPONENTS.get(self.type)
        if n:
            parts = [p.strip() for p in value.split(",") if p.strip()]
            if len(parts) == 1:
                parts = parts * n
            return "%s(%s)" % (self.type, ", ".join(parts))
        return "%s(%s)" % (self.type, value)

    def copy_init(self):
        if self.is_child:
            return "this, %s, %s::%sFieldId" % (self.fid, self.type, cap(self.link_parent))
        if self.is_map:
            return "this, %s" % self.fid
        if self.is_pointer:
            return ""
        return "source.%s" % self.member


def cpp_string(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 32:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def raw_literal(text):
    delim = "fcd"
    n = 0
    while (")" + delim + '"') in text:
        n += 1
        delim = "fcd%d" % n
    return 'R"%s(%s)%s"' % (delim, text, delim)


class Container:
    def __init__(self, path):
        with open(path, "r", encoding="utf-8") as f:
            self.text = f.read()
        try:
            root = ET.fromstring(self.text.encode("utf-8"))
        except ET.ParseError as e:
            raise FcdError("%s: not well-formed XML: %s" % (path, e))
        if root.tag != "FieldContainer":
            raise FcdError("%s: the root element must be FieldContainer" % path)
        a = root.attrib
        self.name = a.get("name", "").strip()
        if not re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", self.name):
            raise FcdError("%s: invalid container name '%s'" % (path, self.name))
        expected = "OSG" + self.name + ".fcd"
        if os.path.basename(path) != expected:
            raise FcdError("%s: the description of %s must be named %s" % (path, self.name, expected))
        self.parent = a.get("parent", "").strip()
        self.is_root = self.parent in ROOT_PARENTS
        # The C++ class the base derives from and its header, when they are not the
        # parent type's own (e.g. a mix-in template over the parent class).
        self.parent_class_attr = a.get("parentClass", "").strip()
        self.parent_header_attr = map_header(a.get("parentHeader", ""))
        self.library = a.get("library", "").strip()
        self.abstract = a.get("structure", "concrete").strip() == "abstract"
        self.pointer_field_types = a.get("pointerfieldtypes", "none").strip()
        if self.pointer_field_types not in ("none", "both", "single", "multi"):
            raise FcdError("%s: pointerfieldtypes must be none, single, multi or both" % path)
        self.child_fields = a.get("childFields", "none").strip()
        self.parent_fields = a.get("parentFields", "none").strip()
        for v, what in ((self.child_fields, "childFields"), (self.parent_fields, "parentFields")):
            if v not in ("none", "single", "multi", "both"):
                raise FcdError("%s: %s must be none, single, multi or both" % (path, what))
        # Attachments form a group of their own (found by findAttachment with their type);
        # every other type is in the group "NULL" unless the description names one.
        self.group = a.get("group", "").strip() or ("%s" % self.name if self.parent == "Attachment" else "NULL")
        self.doc = (root.text or "").strip()
        if self.doc:
            self.doc += "\n"
        self.fields = [Field(e, self.name) for e in root.findall("Field")]
        names = set()
        for f in self.fields:
            if f.name in names:
                raise FcdError("%s: field %s is described twice" % (path, f.name))
            names.add(f.name)
        self.field_headers = []
        self.default_headers = []
        for f in self.fields:
            for h in f.field_headers:
                if h not in self.field_headers:
                    self.field_headers.append(h)
            for h in f.default_headers:
                if h not in self.default_headers:
                    self.default_headers.append(h)

    @property
    def base(self):
        return self.name + "Base"

    @property
    def parent_class(self):
        if self.parent_class_attr:
            return self.parent_class_attr
        return "ReflexiveContainer" if self.is_root else self.parent

    @property
    def parent_header(self):
        if self.parent_header_attr:
            return self.parent_header_attr
        return "OSGReflexiveContainer.h" if self.is_root else "OSG%s.h" % self.parent


def wants(kind, which):
    return kind == "both" or kind == which


CARD_WORD = {"SF": "single", "MF": "multi"}
CARD_NAME = {"SF": "SingleField", "MF": "MultiField"}
# The linked pointer fields a type can be the target of: description attribute, the
# name part of their field types and typedefs, and their C++ template.
LINKED_FIELDS = (("child_fields", "Child", "UnrecChild", "ChildPointer%sField<%s *, UnrecordedRefCountPolicy>"),
                 ("parent_fields", "Parent", "Parent", "ParentPointer%sField<%s *>"))
GENERATED = "// Generated by fcdgen.py from OSG%s.fcd: do not edit, change the description."


def function(o, signature, body=()):
    """Appends a function definition: the signature, the body indented in braces, a blank line."""
    o.append(signature)
    o.append("{")
    o.extend("    " + line if line else line for line in body)
    o.append("}")
    o.append("")


def open_header(o, X, kind):
    guard = "_OSG%s%s_H_" % (X.upper(), kind)
    o.extend([GENERATED % X, "#ifndef " + guard, "#define " + guard, ""])


def close_header(o):
    o.extend(["} // namespace OSG", "", "#endif", ""])


def if_selected(f):
    """The test that field f is among those whichField selects."""
    return "if(FieldBits::NoField != (%s & whichField))" % f.mask


def mark_edited(f):
    """Records a change of the field (multi value fields also stop sharing their storage)."""
    if f.multi and f.is_value:
        return "editMField(%s, %s);" % (f.mask, f.member)
    return "editSField(%s);" % f.mask


def accessors(f, X):
    """The accessors of a field, declared in XBase.h and defined in XBase.cpp:
    (return type, name, parameters, const, body) each."""
    n, fc, m, T = f.cname, f.field_class, f.member, f.type
    edit = mark_edited(f)
    prefix = "SF" if f.is_map else f.prefix
    out = [("const %s *" % fc, "get%s%s" % (prefix, n), "void", True, ["return &%s;" % m])]
    if not f.is_parent:
        out.append(("%s *" % fc, "edit%s%s" % (prefix, n), "void", False, [edit, "return &%s;" % m]))
    if f.is_pointer and f.multi:
        out.append(("%s *" % T, "get" + n, "const UInt32 index", True, ["return %s[index];" % m]))
    elif f.is_pointer:
        out.append(("%s *" % T, "get" + n, "void", True, ["return %s.getValue();" % m]))
    if f.is_pointer and not f.is_parent:
        if f.multi:
            out += [("void ", "pushTo" + n, "%s * const value" % T, False, [edit, "%s.push_back(value);" % m]),
                    ("void ", "assign" + n, "const %s &value" % fc, False,
                     [edit, "if(&value == &%s)" % m, "    return;", "%s.clear();" % m,
                      "for(UInt32 i = 0; i < value.size(); ++i)", "    %s.push_back(value[i]);" % m]),
                    ("void ", "removeFrom" + n, "UInt32 uiIndex", False,
                     ["if(uiIndex < %s.size())" % m, "{", "    " + edit, "    %s.erase(uiIndex);" % m, "}"]),
                    ("void ", "removeObjFrom" + n, "%s * const value" % T, False,
                     ["Int32 iElemIdx = %s.findIndex(value);" % m, "if(iElemIdx != -1)", "{", "    " + edit,
                      "    %s.erase(iElemIdx);" % m, "}"]),
                    ("void ", "clear" + n, "void", False, [edit, "%s.clear();" % m])]
        else:
            out.append(("void ", "set" + n, "%s * const value" % T, False, [edit, "%s.setValue(value);" % m]))
    if f.is_value and f.multi:
        out += [("const %s &" % T, "get" + n, "const UInt32 index", True, ["return %s[index];" % m]),
                ("%s &" % T, "edit" + n, "const UInt32 index", False, [edit, "return %s[index];" % m])]
    elif f.is_value:
        out += [(f.ret_type, "get" + n, "void", True, ["return %s.getValue();" % m]),
                ("%s &" % T, "edit" + n, "void", False, [edit, "return %s.getValue();" % m]),
                ("void ", "set" + n, "const %s &value" % T, False, [edit, "%s.setValue(value);" % m])]

    get_handle = ["%s::GetHandlePtr returnValue(" % fc,
                  "    new %s::GetHandle(&%s, this->getType().getFieldDesc(%s)," % (fc, m, f.fid),
                  "                      const_cast<%s *>(static_cast<const %s *>(this))));" % (X, X),
                  "return returnValue;"]
    edit_handle = ["%s::EditHandlePtr returnValue(" % fc,
                   "    new %s::EditHandle(&%s, this->getType().getFieldDesc(%s), static_cast<%s *>(this)));"
                   % (fc, m, f.fid, X)]
    # Edits through a pointer field's handle go through the container's own accessors.
    if f.is_pointer and not f.is_parent:
        edit_handle.append("%s *pThis = static_cast<%s *>(this);" % (X, X))
        if f.multi:
            edit_handle += [
                "returnValue->setAddMethod([pThis](%s * const v) { pThis->pushTo%s(v); });" % (T, n),
                "returnValue->setRemoveMethod([pThis](UInt32 i) { pThis->removeFrom%s(i); });" % n,
                "returnValue->setRemoveObjMethod([pThis](%s * const v) { pThis->removeObjFrom%s(v); });" % (T, n),
                "returnValue->setClearMethod([pThis]() { pThis->clear%s(); });" % n]
        else:
            edit_handle.append("returnValue->setSetMethod([pThis](%s * const v) { pThis->set%s(v); });" % (T, n))
    edit_handle += [edit, "return returnValue;"]
    out += [("GetFieldHandlePtr ", "getHandle" + n, "void", True, get_handle),
            ("EditFieldHandlePtr ", "editHandle" + n, "void", False, edit_handle)]
    return out


# ---------------------------------------------------------------------------
# OSG<X>Fields.h
# ---------------------------------------------------------------------------

def gen_fields_h(c):
    X = c.name
    o = []
    open_header(o, X, "FIELDS")
    o.extend(['#include "OSGPointerFieldsBase.h"', "", "namespace OSG {", "", "class %s;" % X, ""])
    o.append("typedef TransitPtr<%s> %sTransitPtr;" % (X, X))
    for pname, pol in (("Rec", "RecordedRefCountPolicy"), ("Unrec", "UnrecordedRefCountPolicy"),
                       ("Weak", "WeakRefCountPolicy"), ("Unrefd", "NoRefCountPolicy")):
        o.append("typedef RefCountPtr<%s, %s> %s%sPtr;" % (X, pol, X, pname))
    for alias, pname in (("MTRec", "Rec"), ("MTUnrec", "Unrec"), ("MTWeak", "Weak"), ("Ref", "Rec"), ("MTRef", "Rec")):
        o.append("typedef %s%sPtr %s%sPtr;" % (X, pname, X, alias))
    o.append("")
    o.append("/*! Field traits of a pointer to %s: its pointer type and its pointer field types. */" % X)
    o.append("template <>")
    o.append("struct FieldTraits<%s *, 0> : public FieldTraitsFCPtrBase<%s *>" % (X, X))
    o.append("{")
    o.append("    static PointerType &getType(void);")
    o.append('    static const Char8 *getPtrName(void) { return "%sPtr"; }' % X)
    if c.pointer_field_types != "none":
        o.append("    static const FieldType &getPointerFieldType(FieldType::Cardinality card, RefPolicyKind kind);")
    for attr, kind, _, _ in LINKED_FIELDS:
        if getattr(c, attr) != "none":
            o.append("    static const FieldType &get%sFieldType(FieldType::Cardinality card);" % kind)
    o.append("};")
    o.append("")
    if c.pointer_field_types != "none":
        for card in ("SF", "MF"):
            if wants(c.pointer_field_types, CARD_WORD[card]):
                for pname, pol in POLICIES:
                    o.append("typedef Pointer%sField<%s *, %s> %s%s%sPtr;" % (card[0], X, pol, card, pname, X))
        o.append("")
    for attr, _, name, tmpl in LINKED_FIELDS:
        if getattr(c, attr) != "none":
            for card in ("SF", "MF"):
                if wants(getattr(c, attr), CARD_WORD[card]):
                    o.append("typedef %s %s%s%sPtr;" % (tmpl % (card[0], X), card, name, X))
            o.append("")
    close_header(o)
    return "\n".join(o)


# ---------------------------------------------------------------------------
# OSG<X>Base.h
# ---------------------------------------------------------------------------

def gen_base_h(c):
    X, B, P = c.name, c.base, c.parent_class
    f_all = c.fields
    o = []
    open_header(o, X, "BASE")
    o.append('#include "%s"' % c.parent_header)
    o.append('#include "OSGBaseFields.h"')
    targets = []
    for f in f_all:
        if f.is_pointer and f.type not in targets and f.type != X:
            targets.append(f.type)
    for t in targets:
        o.append('#include "OSG%sFields.h"' % t)
    for h in c.field_headers:
        o.append('#include "%s"' % h)
    o.append('#include "OSG%sFields.h"' % X)
    o.append("")
    o.append("namespace OSG {")
    o.append("")
    o.append("class %s;" % X)
    o.append("")
    o.append("/*! Generated base of %s: fields, accessors, reflection and creation. */" % X)
    o.append("class %s : public %s" % (B, P))
    o.append("{")
    o.append("  public:")
    o.append("    typedef %s Inherited;" % P)
    o.append("    typedef %s ParentContainer;" % P)
    o.append("    typedef %s Self;" % B)
    o.append("")
    o.append("    enum")
    o.append("    {")
    prev = "Inherited::NextFieldId"
    for f in f_all:
        o.append("        %s = %s," % (f.fid, prev))
        prev = f.fid + " + 1"
    o.append("        NextFieldId = %s" % prev)
    o.append("    };")
    o.append("")
    o.append('    static_assert(NextFieldId <= 64, "a container type chain has at most 64 field ids");')
    o.append("")
    for f in f_all:
        o.append("    static constexpr BitVector %s = (BitVector(1) << %s);" % (f.mask, f.fid))
    o.append("    static constexpr BitVector NextFieldMask = (BitVector(1) << NextFieldId);")
    o.append("")
    for f in f_all:
        o.append("    typedef %s %sType;" % (f.field_class, f.prefix + f.cname))
    if f_all:
        o.append("")
    o.append("    static FieldContainerType _type;")
    o.append("")
    o.append("    static FieldContainerType &getClassType   (void);")
    o.append("    static UInt32              getClassTypeId (void);")
    o.append("    static UInt16              getClassGroupId(void);")
    o.append("    static const Char8        *getClassname   (void);")
    o.append("")
    o.append("    virtual       FieldContainerType &getType         (void) override;")
    o.append("    virtual const FieldContainerType &getType         (void) const override;")
    o.append("    virtual       UInt32              getContainerSize(void) const override;")
    o.append("")

    def declarations(public):
        lines = []
        for f in f_all:
            if f.protected == public:
                continue
            lines.append("    // %s" % f.name)
            for ret, name, params, const, _ in accessors(f, X):
                lines.append("    %s%s(%s)%s;" % (ret, name, params, " const" if const else ""))
            lines.append("")
        return lines

    o.extend(declarations(True))
    o.append("    virtual SizeT getBinSize (ConstFieldMaskArg whichField) override;")
    o.append("    virtual void  copyToBin  (BinaryDataHandler &pMem, ConstFieldMaskArg whichField) override;")
    o.append("    virtual void  copyFromBin(BinaryDataHandler &pMem, ConstFieldMaskArg whichField) override;")
    o.append("")
    o.append("    void execSync(%s *pFrom, ConstFieldMaskArg whichField, AspectOffsetStore &oOffsets," % B)
    o.append("                  ConstFieldMaskArg syncMode, const UInt32 uiSyncInfo);")
    o.append("    virtual void execSyncV(FieldContainer &oFrom, ConstFieldMaskArg whichField,")
    o.append("                           AspectOffsetStore &oOffsets, ConstFieldMaskArg syncMode,")
    o.append("                           const UInt32 uiSyncInfo) override;")
    o.append("    virtual void resolveLinks(void) override;")
    o.append("")
    if any(f.is_parent for f in f_all):
        o.append("    virtual bool linkParent  (FieldContainer * const pParent, UInt16 const childFieldId,")
        o.append("                              UInt16 const parentFieldId) override;")
        o.append("    virtual bool unlinkParent(FieldContainer * const pParent, UInt16 const parentFieldId) override;")
        o.append("")
    if not c.abstract:
        o.append("    static %sTransitPtr create         (void);" % X)
        o.append("    static %sTransitPtr createLocal    (BitVector bFlags = FCLocal::All);" % X)
        o.append("    static %sTransitPtr createDependent(BitVector bFlags);" % X)
        o.append("    static %s *createEmpty     (void);" % X)
        o.append("    static %s *createEmptyLocal(BitVector bFlags = FCLocal::All);" % X)
        o.append("")
        o.append("    virtual FieldContainerTransitPtr shallowCopy         (void) const override;")
        o.append("    virtual FieldContainerTransitPtr shallowCopyLocal    (BitVector bFlags = FCLocal::All) const override;")
        o.append("    virtual FieldContainerTransitPtr shallowCopyDependent(BitVector bFlags) const override;")
        o.append("")
    o.append("  protected:")
    o.extend(declarations(False))
    o.append("    static void classDescInserter(TypeObject &oType);")
    o.append("")
    for f in f_all:
        o.append("    %s %s;" % (f.field_class, f.member))
    if f_all:
        o.append("")
    o.append("    %s(void);" % B)
    o.append("    %s(const %s &source);" % (B, B))
    o.append("    virtual ~%s(void);" % B)
    o.append("")
    o.append("    void onCreate(const %s *source = NULL);" % X)
    o.append("")
    if not c.abstract:
        o.append("")
        o.append("    virtual FieldContainer *createAspectCopy(const FieldContainer *pRefAspect) const override;")
    o.append("")
    o.append("  private:")
    o.append("    friend class FieldContainer;")
    o.append("")
    o.append("    void operator=(const %s &source) = delete;" % B)
    o.append("};")
    o.append("")
    close_header(o)
    return "\n".join(o)


# ---------------------------------------------------------------------------
# OSG<X>Base.cpp
# ---------------------------------------------------------------------------

def field_type_object(o, card, name, kind, X):
    """Appends the registration object of one pointer field type; returns its variable."""
    var = name + "Type"
    o.append('FieldType %s("%s", "FieldContainer%sPtr%sFieldBase", %sPtrType,' % (var, name, kind, card[0], X))
    o.append("    FieldType::%s, FieldType::%sPtrField, 0);" % (CARD_NAME[card], kind))
    return var


def parent_branch(f, lines):
    """The branch of linkParent/unlinkParent for parent field f; `lines` use pTypedParent."""
    return (["if(parentFieldId == %s)" % f.fid,
             "{",
             "    %s *pTypedParent = dynamic_cast<%s *>(pParent);" % (f.type, f.type),
             "    if(pTypedParent == NULL)",
             "        return false;"] +
            ["    " + line for line in lines] +
            ["    return true;", "}"])


def gen_base_cpp(c):
    X, B, P = c.name, c.base, c.parent_class
    f_all = c.fields
    o = []
    o.append(GENERATED % X)
    o.append('#include "OSG%s.h"' % X)
    o.append('#include "OSGFieldContainerImpl.h"')
    for f in f_all:
        if f.is_pointer and f.type != X:
            inc = '#include "OSG%s.h"' % f.type
            if inc not in o:
                o.append(inc)
    if any((f.default or "").strip().startswith("GL_") for f in f_all):
        o.append('#include "OSGGL.h"')
    for h in c.default_headers:
        inc = '#include "%s"' % h
        if inc not in o:
            o.append(inc)
    o.append("")
    o.append("namespace OSG {")
    o.append("")

    # --- registration objects, in load order: pointer field types, pointer type, container type
    T = "FieldTraits<%s *, 0>" % X
    o.append("// Registration, in load order: pointer field types, pointer type, container type.")
    o.append("namespace {")
    o.append("")
    o.append("extern PointerType %sPtrType;" % X)
    o.append("")
    objs = [(card, pname, field_type_object(o, card, "%s%s%sPtr" % (card, pname, X), "", X))
            for card, pname in FIELD_TYPE_ORDER if wants(c.pointer_field_types, CARD_WORD[card])]
    linked_objs = []
    for attr, kind, name, _ in LINKED_FIELDS:
        linked_objs.append((kind, [field_type_object(o, card, "%s%s%sPtr" % (card, name, X), kind, X)
                                   for card in ("SF", "MF") if wants(getattr(c, attr), CARD_WORD[card])]))
    o.append("")
    parent_ptr = "NULL" if c.is_root else '"%sPtr"' % c.parent
    o.append('PointerType %sPtrType("%sPtr", %s, %s::_type, 0);' % (X, X, parent_ptr, B))
    o.append("")
    o.append("const Char8 *const %sFcd = %s;" % (X, raw_literal(c.text)))
    o.append("")
    if not c.abstract:
        function(o, "FieldContainer *create%sPrototype(BitVector bFlags)" % X,
                 ["return %s::createEmptyLocal(bFlags);" % B])
    o.append("} // namespace")
    o.append("")
    o.append("FieldContainerType %s::_type(" % B)
    o.append('    "%s",' % X)
    o.append("    %s," % ("NULL" if c.is_root else '"%s"' % c.parent))
    o.append("    %s," % cpp_string(c.group))
    o.append("    0,")
    o.append("    %s," % ("NULL" if c.abstract else "&create%sPrototype" % X))
    o.append("    &%s::initMethod," % X)
    o.append("    &%s::exitMethod," % X)
    o.append("    &%s::classDescInserter," % B)
    o.append("    false,")
    o.append("    0,")
    o.append("    %sFcd," % X)
    o.append("    %s);" % cpp_string(c.doc))
    o.append("")
    function(o, "PointerType &%s::getType(void)" % T, ["return %sPtrType;" % X])
    if objs:
        body = []
        for card in ("SF", "MF"):
            sel = [x for x in objs if x[0] == card]
            if sel:
                body += ["if(card == FieldType::%s)" % CARD_NAME[card], "{", "    switch(kind)", "    {"]
                body += ["      case RefPolicy%s: return %s;" % (pname, var) for _, pname, var in sel]
                body += ["    }", "}"]
        body.append("return %s;" % objs[0][2])
        function(o, "const FieldType &%s::getPointerFieldType(FieldType::Cardinality card, RefPolicyKind kind)" % T,
                 body)
    for kind, vars_ in linked_objs:
        if len(vars_) == 2:
            body = ["return card == FieldType::SingleField ? %s : %s;" % tuple(vars_)]
        elif vars_:
            body = ["(void) card;", "return %s;" % vars_[0]]
        else:
            continue
        function(o, "const FieldType &%s::get%sFieldType(FieldType::Cardinality card)" % (T, kind), body)

    # --- class-level queries
    for signature, value in (("FieldContainerType &%s::getClassType(void)", "_type"),
                             ("UInt32 %s::getClassTypeId(void)", "_type.getId()"),
                             ("UInt16 %s::getClassGroupId(void)", "_type.getGroupId()"),
                             ("const Char8 *%s::getClassname(void)", '"%s"' % X),
                             ("FieldContainerType &%s::getType(void)", "_type"),
                             ("const FieldContainerType &%s::getType(void) const", "_type"),
                             ("UInt32 %s::getContainerSize(void) const", "sizeof(%s)" % X)):
        function(o, signature % B, ["return %s;" % value])

    # --- descriptions
    body = ["FieldDescriptionBase *pDesc = NULL;", ""] if f_all else ["(void) oType;"]
    for f in f_all:
        fc = f.field_class
        body += ["pDesc = new %s::Description(" % fc,
                 "    %s::getClassType()," % fc,
                 '    "%s",' % f.name,
                 "    %s," % cpp_string(f.doc),
                 "    %s, %s," % (f.fid, f.mask),
                 "    %s," % ("true" if f.internal else "false"),
                 "    %s," % ("Field::MFDefaultFlags" if f.multi else "Field::SFDefaultFlags"),
                 "    static_cast<FieldEditMethodSig>(&%s::editHandle%s)," % (B, f.cname),
                 "    static_cast<FieldGetMethodSig >(&%s::getHandle%s));" % (B, f.cname),
                 "oType.addInitialDesc(pDesc);",
                 ""]
    function(o, "void %s::classDescInserter(TypeObject &oType)" % B, body)

    # --- constructors
    for copy, params in ((False, "void"), (True, "const %s &source" % B)):
        inits = ["    Inherited(%s)" % ("source" if copy else "")]
        inits += ["    %s(%s)" % (f.member, f.copy_init() if copy else f.default_init()) for f in f_all]
        function(o, "%s::%s(%s) :\n%s" % (B, B, params, ",\n".join(inits)))
    function(o, "%s::~%s(void)" % (B, B))

    # --- accessors
    for f in f_all:
        for ret, name, params, const, body in accessors(f, X):
            function(o, "%s%s::%s(%s)%s" % (ret, B, name, params, " const" if const else ""), body)

    # --- binary copy
    body = ["SizeT returnValue = Inherited::getBinSize(whichField);"]
    for f in f_all:
        body += [if_selected(f), "    returnValue += %s.getBinSize();" % f.member]
    function(o, "SizeT %s::getBinSize(ConstFieldMaskArg whichField)" % B, body + ["return returnValue;"])
    body = ["Inherited::copyToBin(pMem, whichField);"]
    for f in f_all:
        body += [if_selected(f), "    %s.copyToBin(pMem);" % f.member]
    function(o, "void %s::copyToBin(BinaryDataHandler &pMem, ConstFieldMaskArg whichField)" % B, body)
    body = ["Inherited::copyFromBin(pMem, whichField);"]
    for f in f_all:
        body += [if_selected(f), "{", "    " + mark_edited(f), "    %s.copyFromBin(pMem);" % f.member, "}"]
    function(o, "void %s::copyFromBin(BinaryDataHandler &pMem, ConstFieldMaskArg whichField)" % B, body)

    # --- creation family
    if not c.abstract:
        # create, createLocal and createDependent: the prototype's matching copy.
        for fname, args, copy in (("create", "void", "shallowCopy()"),
                                  ("createLocal", "BitVector bFlags", "shallowCopyLocal(bFlags)"),
                                  ("createDependent", "BitVector bFlags", "shallowCopyDependent(bFlags)")):
            function(o, "%sTransitPtr %s::%s(%s)" % (X, B, fname, args),
                     ["%sTransitPtr fc;" % X,
                      "if(getClassType().getPrototype() != NULL)",
                      "{",
                      "    FieldContainerTransitPtr tmpPtr = getClassType().getPrototype()->%s;" % copy,
                      "    fc = dynamic_pointer_cast<%s>(tmpPtr);" % X,
                      "}",
                      "return fc;"])
        function(o, "%s *%s::createEmpty(void)" % (X, B), ["return createEmptyLocal(Thread::getCurrentLocalFlags());"])
        function(o, "%s *%s::createEmptyLocal(BitVector bFlags)" % (X, B),
                 ["%s *fc = NULL;" % X,
                  "newPtr<%s>(fc, bFlags);" % X,
                  "fc->getFieldFlags()->_bNamespaceMask &= ~bFlags;",
                  "return fc;"])
        function(o, "FieldContainerTransitPtr %s::shallowCopy(void) const" % B,
                 ["return shallowCopyLocal(Thread::getCurrentLocalFlags());"])
        # The local copy leaves out the namespaces in bFlags, the dependent one keeps only them.
        for fname, flags, mask in (("shallowCopyLocal", "bFlags", "&= ~bFlags"),
                                   ("shallowCopyDependent", "~bFlags", "= bFlags")):
            function(o, "FieldContainerTransitPtr %s::%s(BitVector bFlags) const" % (B, fname),
                     ["%s *tmpPtr = NULL;" % X,
                      "newPtr(tmpPtr, dynamic_cast<const %s *>(this), %s);" % (X, flags),
                      "FieldContainerTransitPtr returnValue(tmpPtr);",
                      "tmpPtr->getFieldFlags()->_bNamespaceMask %s;" % mask,
                      "return returnValue;"])
        function(o, "FieldContainer *%s::createAspectCopy(const FieldContainer *pRefAspect) const" % B,
                 ["%s *returnValue = NULL;" % X,
                  "newAspectCopy(returnValue, dynamic_cast<const %s *>(pRefAspect)," % X,
                  "              dynamic_cast<const %s *>(this));" % X,
                  "return returnValue;"])

    # --- onCreate: share the source's pointer targets
    body = ["Inherited::onCreate(source);"]
    copied = [f for f in f_all if f.is_pointer and not f.is_parent and f.copy_on_create]
    if copied:
        body += ["if(source != NULL)", "{", "    %s *pThis = static_cast<%s *>(this);" % (X, X)]
        for f in copied:
            if f.multi:
                body += ["    for(UInt32 i = 0; i < source->%s.size(); ++i)" % f.member,
                         "        pThis->pushTo%s(source->%s[i]);" % (f.cname, f.member)]
            else:
                body.append("    pThis->set%s(source->%s.getValue());" % (f.cname, f.member))
        body.append("}")
    function(o, "void %s::onCreate(const %s *source)" % (B, X), body)

    # --- synchronisation
    body = ["Inherited::execSync(pFrom, whichField, oOffsets, syncMode, uiSyncInfo);"]
    for f in f_all:
        if f.is_parent or f.is_child or f.is_map:
            continue
        body.append(if_selected(f))
        if f.multi:
            body.append("    %s.syncWith(pFrom->%s, syncMode, uiSyncInfo, oOffsets);" % (f.member, f.member))
        else:
            body.append("    %s.syncWith(pFrom->%s);" % (f.member, f.member))
    function(o, "void %s::execSync(%s *pFrom, ConstFieldMaskArg whichField, AspectOffsetStore &oOffsets,\n"
                "                  ConstFieldMaskArg syncMode, const UInt32 uiSyncInfo)" % (B, B), body)
    function(o, "void %s::execSyncV(FieldContainer &oFrom, ConstFieldMaskArg whichField,\n"
                "                   AspectOffsetStore &oOffsets, ConstFieldMaskArg syncMode,\n"
                "                   const UInt32 uiSyncInfo)" % B,
             ["%s *pThis = static_cast<%s *>(this);" % (X, X),
              "pThis->execSync(static_cast<%s *>(&oFrom), whichField, oOffsets, syncMode, uiSyncInfo);" % X])

    # --- resolveLinks: release own pointer targets
    body = ["Inherited::resolveLinks();"]
    for f in f_all:
        if f.is_map:
            body += [mark_edited(f), "%s.clear();" % f.member]
        elif f.is_pointer and not f.is_parent:
            body.append("static_cast<%s *>(this)->%s%s(%s);" %
                        ((X, "clear", f.cname, "") if f.multi else (X, "set", f.cname, "NULL")))
    mvals = [f for f in f_all if f.is_value and f.multi]
    if mvals:
        body.append("AspectOffsetStore oOffsets;")
        body += ["%s.terminateShare(Thread::getCurrentAspect(), oOffsets);" % f.member for f in mvals]
    function(o, "void %s::resolveLinks(void)" % B, body)

    # --- parent links
    parents = [f for f in f_all if f.is_parent]
    if parents:
        body = []
        for f in parents:
            body += parent_branch(f, [mark_edited(f),
                                      "%s.%s(pTypedParent, childFieldId);" %
                                      (f.member, "push_back" if f.multi else "setValue")])
        function(o, "bool %s::linkParent(FieldContainer * const pParent, UInt16 const childFieldId,\n"
                    "                    UInt16 const parentFieldId)" % B,
                 body + ["return Inherited::linkParent(pParent, childFieldId, parentFieldId);"])
        body = []
        for f in parents:
            if f.multi:
                body += parent_branch(f, ["Int32 iParentIdx = %s.findIndex(pTypedParent);" % f.member,
                                          "if(iParentIdx == -1)",
                                          "    return false;",
                                          mark_edited(f),
                                          "%s.erase(iParentIdx);" % f.member])
            else:
                body += parent_branch(f, ["if(%s.getValue() != pTypedParent)" % f.member,
                                          "    return false;",
                                          mark_edited(f),
                                          "%s.setValue(NULL, 0xFFFF);" % f.member])
        function(o, "bool %s::unlinkParent(FieldContainer * const pParent, UInt16 const parentFieldId)" % B,
                 body + ["return Inherited::unlinkParent(pParent, parentFieldId);"])

    o.append("} // namespace OSG")
    o.append("")
    return "\n".join(o)


def write_if_changed(path, text):
    # Always rewritten, so the build sees the outputs newer than their inputs.
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser(description="Generate field-container bases from .fcd descriptions.")
    ap.add_argument("--out", required=True, help="output folder")
    ap.add_argument("fcd", nargs="+", help="description files OSG<X>.fcd")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for path in args.fcd:
        try:
            c = Container(path)
            outputs = {
                "OSG%sFields.h" % c.name: gen_fields_h(c),
                "OSG%sBase.h" % c.name: gen_base_h(c),
                "OSG%sBase.cpp" % c.name: gen_base_cpp(c),
            }
        except FcdError as e:
            sys.stderr.write("fcdgen: error: %s\n" % e)
            return 1
        for name, text in outputs.items():
            write_if_changed(os.path.join(args.out, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
