"""Reader of field-container descriptions (OSG<X>.fcd).

Parses the XML, checks it and gives the model the emitter works from: a Container with
its Fields, each with the names the generated code uses for it. Everything wrong with a
description is reported as an FcdError naming the file and, where there is one, the field.
"""

import os
import re
import xml.etree.ElementTree as ET


class FcdError(Exception):
    pass


# Value type (as written in the description) -> field type suffix (SF<suffix>/MF<suffix>).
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
CATEGORIES = POINTER_CATEGORIES | {"data", "map"}
# Field-type kinds a container type can provide for pointers to it.
KINDS = ("none", "single", "multi", "both")
# Parents that make a type the root of its chain (the base derives from ReflexiveContainer).
ROOT_PARENTS = ("", "ReflexiveContainer")

IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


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


def name_list(value, owner, attribute):
    """The field names of a space-separated list attribute, each once."""
    names = (value or "").split()
    for name in names:
        if not IDENTIFIER.match(name):
            raise FcdError("%s: %s names an invalid field '%s'" % (owner, attribute, name))
    if len(set(names)) != len(names):
        raise FcdError("%s: %s names a field twice" % (owner, attribute))
    return names


def wants(kind, which):
    """Whether a kind attribute (none/single/multi/both) asks for `which` (single or multi)."""
    return kind == "both" or kind == which


class Field:
    """One <Field> of a description."""

    def __init__(self, elem, owner):
        a = elem.attrib
        self.name = a.get("name", "").strip()
        if not IDENTIFIER.match(self.name):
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
        if self.category not in CATEGORIES:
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
    def by_value(self):
        """Whether the getter of a single value field returns a copy."""
        return self.type in BY_VALUE

    @property
    def components(self):
        """The number of components of a vector value type, 0 for other types."""
        return COMPONENTS.get(self.type, 0)

    # --- names in the generated code ------------------------------------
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


class Container:
    """A whole description: the type's attributes and its fields in id order."""

    def __init__(self, text, path):
        self.text = text
        try:
            root = ET.fromstring(text.encode("utf-8"))
        except ET.ParseError as e:
            raise FcdError("%s: not well-formed XML: %s" % (path, e))
        if root.tag != "FieldContainer":
            raise FcdError("%s: the root element must be FieldContainer" % path)
        a = root.attrib
        self.name = a.get("name", "").strip()
        if not IDENTIFIER.match(self.name):
            raise FcdError("%s: invalid container name '%s'" % (path, self.name))
        expected = "OSG" + self.name + ".fcd"
        if os.path.basename(path) != expected:
            raise FcdError("%s: the description of %s must be named %s" % (path, self.name, expected))
        self.parent = a.get("parent", "").strip()
        if self.parent and not IDENTIFIER.match(self.parent):
            raise FcdError("%s: invalid parent name '%s'" % (path, self.parent))
        self.is_root = self.parent in ROOT_PARENTS
        # The C++ class the base derives from and its header, when they are not the
        # parent type's own (e.g. a mix-in template over the parent class).
        self.parent_class_attr = a.get("parentClass", "").strip()
        self.parent_header_attr = map_header(a.get("parentHeader", ""))
        self.library = a.get("library", "").strip()
        self.abstract = a.get("structure", "concrete").strip() == "abstract"
        self.pointer_field_types = a.get("pointerfieldtypes", "none").strip()
        if self.pointer_field_types not in KINDS:
            raise FcdError("%s: pointerfieldtypes must be none, single, multi or both" % path)
        self.child_fields = a.get("childFields", "none").strip()
        self.parent_fields = a.get("parentFields", "none").strip()
        for v, what in ((self.child_fields, "childFields"), (self.parent_fields, "parentFields")):
            if v not in KINDS:
                raise FcdError("%s: %s must be none, single, multi or both" % (path, what))
        # Attachments form a group of their own (found by findAttachment with their type);
        # every other type is in the group "NULL" unless the description names one.
        self.group = a.get("group", "").strip() or (self.name if self.parent == "Attachment" else "NULL")
        # Cores whose renderEnter/renderLeave the render action calls, registered by the base.
        self.render_callbacks = flag(a.get("renderCallbacks"))
        # A type that reacts to field changes at its next update rather than at once: the fields
        # (own or inherited) whose changes changed() collects for it, and those of them that
        # also mark its size as changed.
        self.change_cache = name_list(a.get("changeCacheFields"), path, "changeCacheFields")
        self.size_change = name_list(a.get("sizeChangeFields"), path, "sizeChangeFields")
        for name in self.size_change:
            if name not in self.change_cache:
                raise FcdError("%s: sizeChangeFields names %s, which changeCacheFields does not" % (path, name))
        self.doc = (root.text or "").strip()
        if self.doc:
            self.doc += "\n"
        try:
            self.fields = [Field(e, self.name) for e in root.findall("Field")]
        except FcdError as e:
            raise FcdError("%s: %s" % (path, e))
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


def read(path):
    """Reads and checks the description in the file `path`."""
    try:
        with open(path, "r", encoding="utf-8") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as e:
        raise FcdError("%s: cannot be read: %s" % (path, e))
    return Container(text, path)
