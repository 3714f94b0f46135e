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
        self.doc = (elem.text or "").strip("\n")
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
        if self.category == "parentpointer" and self.multi is None:
            raise FcdError("parent field %s.%s" % (owner, self.name))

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
        self.doc = "".join(root.itertext()) if False else (root.text or "")
        self.doc = self.doc.strip()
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


# ---------------------------------------------------------------------------
# OSG<X>Fields.h
# ---------------------------------------------------------------------------

def gen_fields_h(c):
    X = c.name
    g = "_OSG%sFIELDS_H_" % X.upper()
    o = []
    o.append("// Generated by fcdgen.py from OSG%s.fcd: do not edit, change the description." % X)
    o.append("#ifndef %s" % g)
    o.append("#define %s" % g)
    o.append("")
    o.append('#include "OSGPointerFieldsBase.h"')
    o.append("")
    o.append("namespace OSG {")
    o.append("")
    o.append("class %s;" % X)
    o.append("")
    o.append("typedef TransitPtr<%s> %sTransitPtr;" % (X, X))
    o.append("typedef RefCountPtr<%s, RecordedRefCountPolicy> %sRecPtr;" % (X, X))
    o.append("typedef RefCountPtr<%s, UnrecordedRefCountPolicy> %sUnrecPtr;" % (X, X))
    o.append("typedef RefCountPtr<%s, WeakRefCountPolicy> %sWeakPtr;" % (X, X))
    o.append("typedef RefCountPtr<%s, NoRefCountPolicy> %sUnrefdPtr;" % (X, X))
    o.append("typedef %sRecPtr %sMTRecPtr;" % (X, X))
    o.append("typedef %sUnrecPtr %sMTUnrecPtr;" % (X, X))
    o.append("typedef %sWeakPtr %sMTWeakPtr;" % (X, X))
    o.append("typedef %sRecPtr %sRefPtr;" % (X, X))
    o.append("typedef %sRecPtr %sMTRefPtr;" % (X, X))
    o.append("")
    o.append("/*! Field traits of a pointer to %s: its pointer type and its pointer field types. */" % X)
    o.append("template <>")
    o.append("struct FieldTraits<%s *, 0> : public FieldTraitsFCPtrBase<%s *>" % (X, X))
    o.append("{")
    o.append("    static PointerType &getType(void);")
    o.append('    static const Char8 *getPtrName(void) { return "%sPtr"; }' % X)
    if c.pointer_field_types != "none":
        o.append("    static const FieldType &getPointerFieldType(FieldType::Cardinality card, RefPolicyKind kind);")
    if c.child_fields != "none":
        o.append("    static const FieldType &getChildFieldType(FieldType::Cardinality card);")
    if c.parent_fields != "none":
        o.append("    static const FieldType &getParentFieldType(FieldType::Cardinality card);")
    o.append("};")
    o.append("")
    if c.pointer_field_types != "none":
        for card in ("SF", "MF"):
            if not wants(c.pointer_field_types, "single" if card == "SF" else "multi"):
                continue
            tmpl = "PointerSField" if card == "SF" else "PointerMField"
            for pname, pol in POLICIES:
                o.append("typedef %s<%s *, %s> %s%s%sPtr;" % (tmpl, X, pol, card, pname, X))
        o.append("")
    if c.child_fields != "none":
        if wants(c.child_fields, "single"):
            o.append("typedef ChildPointerSField<%s *, UnrecordedRefCountPolicy> SFUnrecChild%sPtr;" % (X, X))
        if wants(c.child_fields, "multi"):
            o.append("typedef ChildPointerMField<%s *, UnrecordedRefCountPolicy> MFUnrecChild%sPtr;" % (X, X))
        o.append("")
    if c.parent_fields != "none":
        if wants(c.parent_fields, "single"):
            o.append("typedef ParentPointerSField<%s *> SFParent%sPtr;" % (X, X))
        if wants(c.parent_fields, "multi"):
            o.append("typedef ParentPointerMField<%s *> MFParent%sPtr;" % (X, X))
        o.append("")
    o.append("} // namespace OSG")
    o.append("")
    o.append("#endif")
    o.append("")
    return "\n".join(o)


# ---------------------------------------------------------------------------
# OSG<X>Base.h
# ---------------------------------------------------------------------------

def gen_base_h(c):
    X, B, P = c.name, c.base, c.parent_class
    f_all = c.fields
    o = []
    g = "_OSG%sBASE_H_" % X.upper()
    o.append("// Generated by fcdgen.py from OSG%s.fcd: do not edit, change the description." % X)
    o.append("#ifndef %s" % g)
    o.append("#define %s" % g)
    o.append("")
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
    if f_all:
        o.append("    enum")
        o.append("    {")
        prev = "Inherited::NextFieldId"
        for f in f_all:
            o.append("        %s = %s," % (f.fid, prev))
            prev = f.fid + " + 1"
        o.append("        NextFieldId = %s" % prev)
        o.append("    };")
    else:
        o.append("    enum")
        o.append("    {")
        o.append("        NextFieldId = Inherited::NextFieldId")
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

    def accessors(pub):
        lines = []
        for f in f_all:
            if f.protected == pub:
                continue
            X_ = f.cname
            fc = f.field_class
            lines.append("    // %s" % f.name)
            if f.is_map:
                lines.append("    const %s *getSF%s(void) const;" % (fc, X_))
                lines.append("          %s *editSF%s(void);" % (fc, X_))
            elif f.is_parent:
                lines.append("    const %s *get%s%s(void) const;" % (fc, f.prefix, X_))
                if f.multi:
                    lines.append("    %s *get%s(const UInt32 index) const;" % (f.type, X_))
                else:
                    lines.append("    %s *get%s(void) const;" % (f.type, X_))
            elif f.is_pointer:
                lines.append("    const %s *get%s%s(void) const;" % (fc, f.prefix, X_))
                lines.append("          %s *edit%s%s(void);" % (fc, f.prefix, X_))
                if f.multi:
                    lines.append("    %s *get%s(const UInt32 index) const;" % (f.type, X_))
                    lines.append("    void pushTo%s(%s * const value);" % (X_, f.type))
                    lines.append("    void assign%s(const %s &value);" % (X_, fc))
                    lines.append("    void removeFrom%s(UInt32 uiIndex);" % X_)
                    lines.append("    void removeObjFrom%s(%s * const value);" % (X_, f.type))
                    lines.append("    void clear%s(void);" % X_)
                else:
                    lines.append("    %s *get%s(void) const;" % (f.type, X_))
                    lines.append("    void set%s(%s * const value);" % (X_, f.type))
            else:
                lines.append("    const %s *get%s%s(void) const;" % (fc, f.prefix, X_))
                lines.append("          %s *edit%s%s(void);" % (fc, f.prefix, X_))
                if f.multi:
                    lines.append("    const %s &get%s(const UInt32 index) const;" % (f.type, X_))
                    lines.append("          %s &edit%s(const UInt32 index);" % (f.type, X_))
                else:
                    lines.append("    %sget%s(void) const;" % (f.ret_type, X_))
                    lines.append("    %s &edit%s(void);" % (f.type, X_))
                    lines.append("    void set%s(const %s &value);" % (X_, f.type))
            lines.append("    GetFieldHandlePtr  getHandle%s(void) const;" % X_)
            lines.append("    EditFieldHandlePtr editHandle%s(void);" % X_)
            lines.append("")
        return lines

    o.extend(accessors(True))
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
    prot = accessors(False)
    if prot:
        o.extend(prot)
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
    o.append("} // namespace OSG")
    o.append("")
    o.append("#endif")
    o.append("")
    return "\n".join(o)


# ---------------------------------------------------------------------------
# OSG<X>Base.cpp
# ---------------------------------------------------------------------------

def gen_base_cpp(c):
    X, B, P = c.name, c.base, c.parent_class
    f_all = c.fields
    o = []
    o.append("// Generated by fcdgen.py from OSG%s.fcd: do not edit, change the description." % X)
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
    objs = []
    if c.pointer_field_types != "none":
        for card, pname in FIELD_TYPE_ORDER:
            if not wants(c.pointer_field_types, "single" if card == "SF" else "multi"):
                continue
            var = "%s%s%sPtrType" % (card, pname, X)
            objs.append((card, pname, var))
            parent = "FieldContainerPtr%sFieldBase" % ("S" if card == "SF" else "M")
            o.append('FieldType %s("%s%s%sPtr", "%s", %sPtrType,' % (var, card, pname, X, parent, X))
            o.append("    FieldType::%s, FieldType::PtrField, 0);" %
                     ("SingleField" if card == "SF" else "MultiField"))
    child_objs = []
    if c.child_fields != "none":
        for card in ("SF", "MF"):
            if not wants(c.child_fields, "single" if card == "SF" else "multi"):
                continue
            var = "%sUnrecChild%sPtrType" % (card, X)
            child_objs.append((card, var))
            parent = "FieldContainerChildPtr%sFieldBase" % ("S" if card == "SF" else "M")
            o.append('FieldType %s("%sUnrecChild%sPtr", "%s", %sPtrType,' % (var, card, X, parent, X))
            o.append("    FieldType::%s, FieldType::ChildPtrField, 0);" %
                     ("SingleField" if card == "SF" else "MultiField"))
    parent_objs = []
    if c.parent_fields != "none":
        for card in ("SF", "MF"):
            if not wants(c.parent_fields, "single" if card == "SF" else "multi"):
                continue
            var = "%sParent%sPtrType" % (card, X)
            parent_objs.append((card, var))
            parent = "FieldContainerParentPtr%sFieldBase" % ("S" if card == "SF" else "M")
            o.append('FieldType %s("%sParent%sPtr", "%s", %sPtrType,' % (var, card, X, parent, X))
            o.append("    FieldType::%s, FieldType::ParentPtrField, 0);" %
                     ("SingleField" if card == "SF" else "MultiField"))
    o.append("")
    parent_ptr = "NULL" if c.is_root else '"%sPtr"' % c.parent
    o.append('PointerType %sPtrType("%sPtr", %s, %s::_type, 0);' % (X, X, parent_ptr, B))
    o.append("")
    o.append("const Char8 *const %sFcd = %s;" % (X, raw_literal(c.text)))
    o.append("")
    if not c.abstract:
        o.append("FieldContainer *create%sPrototype(BitVector bFlags)" % X)
        o.append("{")
        o.append("    return %s::createEmptyLocal(bFlags);" % B)
        o.append("}")
        o.append("")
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
    o.append("PointerType &%s::getType(void)" % T)
    o.append("{")
    o.append("    return %sPtrType;" % X)
    o.append("}")
    o.append("")
    if objs:
        o.append("const FieldType &%s::getPointerFieldType(FieldType::Cardinality card, RefPolicyKind kind)" % T)
        o.append("{")
        for card in ("SF", "MF"):
            sel = [x for x in objs if x[0] == card]
            if not sel:
                continue
            cardname = "SingleField" if card == "SF" else "MultiField"
            o.append("    if(card == FieldType::%s)" % cardname)
            o.append("    {")
            o.append("        switch(kind)")
            o.append("        {")
            for _, pname, var in sel:
                o.append("          case RefPolicy%s: return %s;" % (pname, var))
            o.append("        }")
            o.append("    }")
        fallback = objs[0][2]
        o.append("    return %s;" % fallback)
        o.append("}")
        o.append("")
    if child_objs:
        o.append("const FieldType &%s::getChildFieldType(FieldType::Cardinality card)" % T)
        o.append("{")
        if len(child_objs) == 2:
            o.append("    return card == FieldType::SingleField ? %s : %s;" % (child_objs[0][1], child_objs[1][1]))
        else:
            o.append("    (void) card;")
            o.append("    return %s;" % child_objs[0][1])
        o.append("}")
        o.append("")
    if parent_objs:
        o.append("const FieldType &%s::getParentFieldType(FieldType::Cardinality card)" % T)
        o.append("{")
        if len(parent_objs) == 2:
            o.append("    return card == FieldType::SingleField ? %s : %s;" % (parent_objs[0][1], parent_objs[1][1]))
        else:
            o.append("    (void) card;")
            o.append("    return %s;" % parent_objs[0][1])
        o.append("}")
        o.append("")

    # --- class-level queries
    o.append("FieldContainerType &%s::getClassType(void)" % B)
    o.append("{")
    o.append("    return _type;")
    o.append("}")
    o.append("")
    o.append("UInt32 %s::getClassTypeId(void)" % B)
    o.append("{")
    o.append("    return _type.getId();")
    o.append("}")
    o.append("")
    o.append("UInt16 %s::getClassGroupId(void)" % B)
    o.append("{")
    o.append("    return _type.getGroupId();")
    o.append("}")
    o.append("")
    o.append("const Char8 *%s::getClassname(void)" % B)
    o.append("{")
    o.append('    return "%s";' % X)
    o.append("}")
    o.append("")
    o.append("FieldContainerType &%s::getType(void)" % B)
    o.append("{")
    o.append("    return _type;")
    o.append("}")
    o.append("")
    o.append("const FieldContainerType &%s::getType(void) const" % B)
    o.append("{")
    o.append("    return _type;")
    o.append("}")
    o.append("")
    o.append("UInt32 %s::getContainerSize(void) const" % B)
    o.append("{")
    o.append("    return sizeof(%s);" % X)
    o.append("}")
    o.append("")

    # --- descriptions
    o.append("void %s::classDescInserter(TypeObject &oType)" % B)
    o.append("{")
    if f_all:
        o.append("    FieldDescriptionBase *pDesc = NULL;")
        o.append("")
    for f in f_all:
        fc = f.field_class
        o.append("    pDesc = new %s::Description(" % fc)
        o.append("        %s::getClassType()," % fc)
        o.append('        "%s",' % f.name)
        o.append("        %s," % cpp_string(f.doc))
        o.append("        %s, %s," % (f.fid, f.mask))
        o.append("        %s," % ("true" if f.internal else "false"))
        o.append("        %s," % ("Field::MFDefaultFlags" if f.multi else "Field::SFDefaultFlags"))
        o.append("        static_cast<FieldEditMethodSig>(&%s::editHandle%s)," % (B, f.cname))
        o.append("        static_cast<FieldGetMethodSig >(&%s::getHandle%s));" % (B, f.cname))
        o.append("    oType.addInitialDesc(pDesc);")
        o.append("")
    if not f_all:
        o.append("    (void) oType;")
    o.append("}")
    o.append("")

    # --- constructors
    def ctor(copy):
        inits = ["    Inherited(%s)" % ("source" if copy else "")]
        for f in f_all:
            inits.append("    %s(%s)" % (f.member, f.copy_init() if copy else f.default_init()))
        return inits

    o.append("%s::%s(void) :" % (B, B))
    o.append(",\n".join(ctor(False)))
    o.append("{")
    o.append("}")
    o.append("")
    o.append("%s::%s(const %s &source) :" % (B, B, B))
    o.append(",\n".join(ctor(True)))
    o.append("{")
    o.append("}")
    o.append("")
    o.append("%s::~%s(void)" % (B, B))
    o.append("{")
    o.append("}")
    o.append("")

    # --- accessors
    for f in f_all:
        Xn, fc, m = f.cname, f.field_class, f.member
        if f.is_map:
            o.append("const %s *%s::getSF%s(void) const" % (fc, B, Xn))
            o.append("{\n    return &%s;\n}\n" % m)
            o.append("%s *%s::editSF%s(void)" % (fc, B, Xn))
            o.append("{\n    editSField(%s);\n    return &%s;\n}\n" % (f.mask, m))
        elif f.is_parent:
            o.append("const %s *%s::get%s%s(void) const" % (fc, B, f.prefix, Xn))
            o.append("{\n    return &%s;\n}\n" % m)
            if f.multi:
                o.append("%s *%s::get%s(const UInt32 index) const" % (f.type, B, Xn))
                o.append("{\n    return %s[index];\n}\n" % m)
            else:
                o.append("%s *%s::get%s(void) const" % (f.type, B, Xn))
                o.append("{\n    return %s.getValue();\n}\n" % m)
        elif f.is_pointer:
            o.append("const %s *%s::get%s%s(void) const" % (fc, B, f.prefix, Xn))
            o.append("{\n    return &%s;\n}\n" % m)
            o.append("%s *%s::edit%s%s(void)" % (fc, B, f.prefix, Xn))
            o.append("{\n    editSField(%s);\n    return &%s;\n}\n" % (f.mask, m))
            if f.multi:
                o.append("%s *%s::get%s(const UInt32 index) const" % (f.type, B, Xn))
                o.append("{\n    return %s[index];\n}\n" % m)
                o.append("void %s::pushTo%s(%s * const value)" % (B, Xn, f.type))
                o.append("{\n    editSField(%s);\n    %s.push_back(value);\n}\n" % (f.mask, m))
                o.append("void %s::assign%s(const %s &value)" % (B, Xn, fc))
                o.append("{")
                o.append("    editSField(%s);" % f.mask)
                o.append("    if(&value == &%s)" % m)
                o.append("        return;")
                o.append("    %s.clear();" % m)
                o.append("    for(UInt32 i = 0; i < value.size(); ++i)")
                o.append("        %s.push_back(value[i]);" % m)
                o.append("}\n")
                o.append("void %s::removeFrom%s(UInt32 uiIndex)" % (B, Xn))
                o.append("{")
                o.append("    if(uiIndex < %s.size())" % m)
                o.append("    {")
                o.append("        editSField(%s);" % f.mask)
                o.append("        %s.erase(uiIndex);" % m)
                o.append("    }")
                o.append("}\n")
                o.append("void %s::removeObjFrom%s(%s * const value)" % (B, Xn, f.type))
                o.append("{")
                o.append("    Int32 iElemIdx = %s.findIndex(value);" % m)
                o.append("    if(iElemIdx != -1)")
                o.append("    {")
                o.append("        editSField(%s);" % f.mask)
                o.append("        %s.erase(iElemIdx);" % m)
                o.append("    }")
                o.append("}\n")
                o.append("void %s::clear%s(void)" % (B, Xn))
                o.append("{\n    editSField(%s);\n    %s.clear();\n}\n" % (f.mask, m))
            else:
                o.append("%s *%s::get%s(void) const" % (f.type, B, Xn))
                o.append("{\n    return %s.getValue();\n}\n" % m)
                o.append("void %s::set%s(%s * const value)" % (B, Xn, f.type))
                o.append("{\n    editSField(%s);\n    %s.setValue(value);\n}\n" % (f.mask, m))
        else:
            o.append("const %s *%s::get%s%s(void) const" % (fc, B, f.prefix, Xn))
            o.append("{\n    return &%s;\n}\n" % m)
            o.append("%s *%s::edit%s%s(void)" % (fc, B, f.prefix, Xn))
            if f.multi:
                o.append("{\n    editMField(%s, %s);\n    return &%s;\n}\n" % (f.mask, m, m))
                o.append("const %s &%s::get%s(const UInt32 index) const" % (f.type, B, Xn))
                o.append("{\n    return %s[index];\n}\n" % m)
                o.append("%s &%s::edit%s(const UInt32 index)" % (f.type, B, Xn))
                o.append("{\n    editMField(%s, %s);\n    return %s[index];\n}\n" % (f.mask, m, m))
            else:
                o.append("{\n    editSField(%s);\n    return &%s;\n}\n" % (f.mask, m))
                o.append("%s%s::get%s(void) const" % (f.ret_type, B, Xn))
                o.append("{\n    return %s.getValue();\n}\n" % m)
                o.append("%s &%s::edit%s(void)" % (f.type, B, Xn))
                o.append("{\n    editSField(%s);\n    return %s.getValue();\n}\n" % (f.mask, m))
                o.append("void %s::set%s(const %s &value)" % (B, Xn, f.type))
                o.append("{\n    editSField(%s);\n    %s.setValue(value);\n}\n" % (f.mask, m))
        # handles
        o.append("GetFieldHandlePtr %s::getHandle%s(void) const" % (B, Xn))
        o.append("{")
        o.append("    %s::GetHandlePtr returnValue(" % fc)
        o.append("        new %s::GetHandle(&%s, this->getType().getFieldDesc(%s)," % (fc, m, f.fid))
        o.append("                          const_cast<%s *>(static_cast<const %s *>(this))));" % (X, X))
        o.append("    return returnValue;")
        o.append("}")
        o.append("")
        o.append("EditFieldHandlePtr %s::editHandle%s(void)" % (B, Xn))
        o.append("{")
        o.append("    %s::EditHandlePtr returnValue(" % fc)
        o.append("        new %s::EditHandle(&%s, this->getType().getFieldDesc(%s), static_cast<%s *>(this)));" % (fc, m, f.fid, X))
        if f.is_pointer and not f.is_parent:
            if f.multi:
                o.append("    %s *pThis = static_cast<%s *>(this);" % (X, X))
                o.append("    returnValue->setAddMethod([pThis](%s * const v) { pThis->pushTo%s(v); });" % (f.type, Xn))
                o.append("    returnValue->setRemoveMethod([pThis](UInt32 i) { pThis->removeFrom%s(i); });" % Xn)
                o.append("    returnValue->setRemoveObjMethod([pThis](%s * const v) { pThis->removeObjFrom%s(v); });" % (f.type, Xn))
                o.append("    returnValue->setClearMethod([pThis]() { pThis->clear%s(); });" % Xn)
            else:
                o.append("    %s *pThis = static_cast<%s *>(this);" % (X, X))
                o.append("    returnValue->setSetMethod([pThis](%s * const v) { pThis->set%s(v); });" % (f.type, Xn))
        if f.multi and f.is_value:
            o.append("    editMField(%s, %s);" % (f.mask, m))
        else:
            o.append("    editSField(%s);" % f.mask)
        o.append("    return returnValue;")
        o.append("}")
        o.append("")

    # --- binary copy
    o.append("SizeT %s::getBinSize(ConstFieldMaskArg whichField)" % B)
    o.append("{")
    o.append("    SizeT returnValue = Inherited::getBinSize(whichField);")
    for f in f_all:
        o.append("    if(FieldBits::NoField != (%s & whichField))" % f.mask)
        o.append("        returnValue += %s.getBinSize();" % f.member)
    o.append("    return returnValue;")
    o.append("}")
    o.append("")
    o.append("void %s::copyToBin(BinaryDataHandler &pMem, ConstFieldMaskArg whichField)" % B)
    o.append("{")
    o.append("    Inherited::copyToBin(pMem, whichField);")
    for f in f_all:
        o.append("    if(FieldBits::NoField != (%s & whichField))" % f.mask)
        o.append("        %s.copyToBin(pMem);" % f.member)
    o.append("}")
    o.append("")
    o.append("void %s::copyFromBin(BinaryDataHandler &pMem, ConstFieldMaskArg whichField)" % B)
    o.append("{")
    o.append("    Inherited::copyFromBin(pMem, whichField);")
    for f in f_all:
        o.append("    if(FieldBits::NoField != (%s & whichField))" % f.mask)
        o.append("    {")
        if f.multi and f.is_value:
            o.append("        editMField(%s, %s);" % (f.mask, f.member))
        else:
            o.append("        editSField(%s);" % f.mask)
        o.append("        %s.copyFromBin(pMem);" % f.member)
        o.append("    }")
    o.append("}")
    o.append("")

    # --- creation family
    if not c.abstract:
        # create, createLocal and createDependent: the prototype's matching copy.
        for fname, args, copy in (("create", "void", "shallowCopy()"),
                                  ("createLocal", "BitVector bFlags", "shallowCopyLocal(bFlags)"),
                                  ("createDependent", "BitVector bFlags", "shallowCopyDependent(bFlags)")):
            o.append("%sTransitPtr %s::%s(%s)" % (X, B, fname, args))
            o.append("{")
            o.append("    %sTransitPtr fc;" % X)
            o.append("    if(getClassType().getPrototype() != NULL)")
            o.append("    {")
            o.append("        FieldContainerTransitPtr tmpPtr = getClassType().getPrototype()->%s;" % copy)
            o.append("        fc = dynamic_pointer_cast<%s>(tmpPtr);" % X)
            o.append("    }")
            o.append("    return fc;")
            o.append("}")
            o.append("")
        o.append("%s *%s::createEmpty(void)" % (X, B))
        o.append("{")
        o.append("    return createEmptyLocal(Thread::getCurrentLocalFlags());")
        o.append("}")
        o.append("")
        o.append("%s *%s::createEmptyLocal(BitVector bFlags)" % (X, B))
        o.append("{")
        o.append("    %s *fc = NULL;" % X)
        o.append("    newPtr<%s>(fc, bFlags);" % X)
        o.append("    fc->getFieldFlags()->_bNamespaceMask &= ~bFlags;")
        o.append("    return fc;")
        o.append("}")
        o.append("")
        o.append("FieldContainerTransitPtr %s::shallowCopy(void) const" % B)
        o.append("{")
        o.append("    return shallowCopyLocal(Thread::getCurrentLocalFlags());")
        o.append("}")
        o.append("")
        o.append("FieldContainerTransitPtr %s::shallowCopyLocal(BitVector bFlags) const" % B)
        o.append("{")
        o.append("    %s *tmpPtr = NULL;" % X)
        o.append("    newPtr(tmpPtr, dynamic_cast<const %s *>(this), bFlags);" % X)
        o.append("    FieldContainerTransitPtr returnValue(tmpPtr);")
        o.append("    tmpPtr->getFieldFlags()->_bNamespaceMask &= ~bFlags;")
        o.append("    return returnValue;")
        o.append("}")
        o.append("")
        o.append("FieldContainerTransitPtr %s::shallowCopyDependent(BitVector bFlags) const" % B)
        o.append("{")
        o.append("    %s *tmpPtr = NULL;" % X)
        o.append("    newPtr(tmpPtr, dynamic_cast<const %s *>(this), ~bFlags);" % X)
        o.append("    FieldContainerTransitPtr returnValue(tmpPtr);")
        o.append("    tmpPtr->getFieldFlags()->_bNamespaceMask = bFlags;")
        o.append("    return returnValue;")
        o.append("}")
        o.append("")
        o.append("FieldContainer *%s::createAspectCopy(const FieldContainer *pRefAspect) const" % B)
        o.append("{")
        o.append("    %s *returnValue = NULL;" % X)
        o.append("    newAspectCopy(returnValue, dynamic_cast<const %s *>(pRefAspect)," % X)
        o.append("                  dynamic_cast<const %s *>(this));" % X)
        o.append("    return returnValue;")
        o.append("}")
        o.append("")

    # --- onCreate: share the source's pointer targets
    o.append("void %s::onCreate(const %s *source)" % (B, X))
    o.append("{")
    o.append("    Inherited::onCreate(source);")
    copied = [f for f in f_all if f.is_pointer and not f.is_parent and f.copy_on_create]
    if copied:
        o.append("    if(source != NULL)")
        o.append("    {")
        o.append("        %s *pThis = static_cast<%s *>(this);" % (X, X))
        for f in copied:
            if f.multi:
                o.append("        for(UInt32 i = 0; i < source->%s.size(); ++i)" % f.member)
                o.append("            pThis->pushTo%s(source->%s[i]);" % (f.cname, f.member))
            else:
                o.append("        pThis->set%s(source->%s.getValue());" % (f.cname, f.member))
        o.append("    }")
    o.append("}")
    o.append("")

    # --- synchronisation
    o.append("void %s::execSync(%s *pFrom, ConstFieldMaskArg whichField, AspectOffsetStore &oOffsets," % (B, B))
    o.append("                  ConstFieldMaskArg syncMode, const UInt32 uiSyncInfo)")
    o.append("{")
    o.append("    Inherited::execSync(pFrom, whichField, oOffsets, syncMode, uiSyncInfo);")
    for f in f_all:
        if f.is_parent or f.is_child or f.is_map:
            continue
        o.append("    if(FieldBits::NoField != (%s & whichField))" % f.mask)
        if f.multi:
            o.append("        %s.syncWith(pFrom->%s, syncMode, uiSyncInfo, oOffsets);" % (f.member, f.member))
        else:
            o.append("        %s.syncWith(pFrom->%s);" % (f.member, f.member))
    o.append("}")
    o.append("")
    o.append("void %s::execSyncV(FieldContainer &oFrom, ConstFieldMaskArg whichField," % B)
    o.append("                   AspectOffsetStore &oOffsets, ConstFieldMaskArg syncMode,")
    o.append("                   const UInt32 uiSyncInfo)")
    o.append("{")
    o.append("    %s *pThis = static_cast<%s *>(this);" % (X, X))
    o.append("    pThis->execSync(static_cast<%s *>(&oFrom), whichField, oOffsets, syncMode, uiSyncInfo);" % X)
    o.append("}")
    o.append("")

    # --- resolveLinks: release own pointer targets
    o.append("void %s::resolveLinks(void)" % B)
    o.append("{")
    o.append("    Inherited::resolveLinks();")
    for f in f_all:
        if f.is_parent:
            continue
        if f.is_map:
            o.append("    editSField(%s);" % f.mask)
            o.append("    %s.clear();" % f.member)
        elif f.is_pointer:
            if f.multi:
                o.append("    static_cast<%s *>(this)->clear%s();" % (X, f.cname))
            else:
                o.append("    static_cast<%s *>(this)->set%s(NULL);" % (X, f.cname))
    mvals = [f for f in f_all if f.is_value and f.multi]
    if mvals:
        o.append("    AspectOffsetStore oOffsets;")
        for f in mvals:
            o.append("    %s.terminateShare(Thread::getCurrentAspect(), oOffsets);" % f.member)
    o.append("}")
    o.append("")

    # --- parent links
    parents = [f for f in f_all if f.is_parent]
    if parents:
        o.append("bool %s::linkParent(FieldContainer * const pParent, UInt16 const childFieldId," % B)
        o.append("                    UInt16 const parentFieldId)")
        o.append("{")
        for f in parents:
            o.append("    if(parentFieldId == %s)" % f.fid)
            o.append("    {")
            o.append("        %s *pTypedParent = dynamic_cast<%s *>(pParent);" % (f.type, f.type))
            o.append("        if(pTypedParent == NULL)")
            o.append("            return false;")
            o.append("        editSField(%s);" % f.mask)
            if f.multi:
                o.append("        %s.push_back(pTypedParent, childFieldId);" % f.member)
            else:
                o.append("        %s.setValue(pTypedParent, childFieldId);" % f.member)
            o.append("        return true;")
            o.append("    }")
        o.append("    return Inherited::linkParent(pParent, childFieldId, parentFieldId);")
        o.append("}")
        o.append("")
        o.append("bool %s::unlinkParent(FieldContainer * const pParent, UInt16 const parentFieldId)" % B)
        o.append("{")
        for f in parents:
            o.append("    if(parentFieldId == %s)" % f.fid)
            o.append("    {")
            o.append("        %s *pTypedParent = dynamic_cast<%s *>(pParent);" % (f.type, f.type))
            o.append("        if(pTypedParent == NULL)")
            o.append("            return false;")
            if f.multi:
                o.append("        Int32 iParentIdx = %s.findIndex(pTypedParent);" % f.member)
                o.append("        if(iParentIdx == -1)")
                o.append("            return false;")
                o.append("        editSField(%s);" % f.mask)
                o.append("        %s.erase(iParentIdx);" % f.member)
            else:
                o.append("        if(%s.getValue() != pTypedParent)" % f.member)
                o.append("            return false;")
                o.append("        editSField(%s);" % f.mask)
                o.append("        %s.setValue(NULL, 0xFFFF);" % f.member)
            o.append("        return true;")
            o.append("    }")
        o.append("    return Inherited::unlinkParent(pParent, parentFieldId);")
        o.append("}")
        o.append("")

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
