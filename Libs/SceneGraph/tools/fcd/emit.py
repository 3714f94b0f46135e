"""Emitter of the generated files: fills the templates with what a description says.

The C++ lives in templates/*.tmpl; this module chooses the blocks a type needs, in
which order and how often, and gives them their values.
"""

from .blocks import Blocks
from .reader import cap, wants

# Registration order of the pointer field types of a type: (field prefix, policy name).
FIELD_TYPE_ORDER = [("MF", "Unrefd"), ("MF", "Rec"), ("MF", "Unrec"), ("MF", "Weak"),
                    ("SF", "Unrefd"), ("SF", "Rec"), ("SF", "Unrec"), ("SF", "Weak")]
CARD_WORD = {"SF": "single", "MF": "multi"}
CARD_NAME = {"SF": "SingleField", "MF": "MultiField"}
# The linked pointer fields a type can be the target of: container attribute, the kind
# in the names of field types and getters, the policy part of the field type names and
# the block of their typedef.
LINKED_FIELDS = (("child_fields", "Child", "UnrecChild", "child_field_typedef"),
                 ("parent_fields", "Parent", "Parent", "parent_field_typedef"))

_templates = {}


def template(name):
    if name not in _templates:
        _templates[name] = Blocks.load(name)
    return _templates[name]


def common():
    return template("common.tmpl")


def spaced(lines):
    """A section of lines followed by a blank line; nothing when there are no lines."""
    return lines + [""] if lines else []


def comma_separated(items):
    return [item + "," for item in items[:-1]] + items[-1:]


def cpp_string(text):
    """`text` as a C++ string literal."""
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
    """`text` as a C++ raw string literal, with a delimiter the text does not contain."""
    delim = "fcd"
    n = 0
    while (")" + delim + '"') in text:
        n += 1
        delim = "fcd%d" % n
    return 'R"%s(%s)%s"' % (delim, text, delim)


def mask_union(names):
    """The masks of the named fields or'ed together, in the order named."""
    return " | ".join(cap(name) + "FieldMask" for name in names)


def file_text(lines):
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# OSG<X>Fields.h
# ---------------------------------------------------------------------------

def fields_h(c):
    t = template("Fields.h.tmpl")
    X = c.name
    traits = []
    if c.pointer_field_types != "none":
        traits += t.lines("trait_pointer_field_type")
    for attr, kind, _, _ in LINKED_FIELDS:
        if getattr(c, attr) != "none":
            traits += t.lines("trait_linked_field_type", kind=kind)
    groups = []
    pointer_typedefs = []
    for prefix in ("SF", "MF"):
        if wants(c.pointer_field_types, CARD_WORD[prefix]):
            pointer_typedefs += t.lines("pointer_field_typedefs", X=X, C=prefix[0], F=prefix)
    groups += spaced(pointer_typedefs)
    for attr, _, _, block in LINKED_FIELDS:
        groups += spaced([line for prefix in ("SF", "MF") if wants(getattr(c, attr), CARD_WORD[prefix])
                          for line in t.lines(block, X=X, C=prefix[0], F=prefix)])
    return file_text(t.lines("file", generated_note=common().text("generated_note", X=X),
                             X=X, XU=X.upper(), trait_functions=traits, typedef_groups=groups))


# ---------------------------------------------------------------------------
# Accessors (declared in OSG<X>Base.h, defined in OSG<X>Base.cpp)
# ---------------------------------------------------------------------------

def mark_edited(f):
    t = template("accessors.tmpl")
    if f.multi and f.is_value:
        return t.text("mark_edited_multi_value", mask=f.mask, m=f.member)
    return t.text("mark_edited", mask=f.mask)


def accessor_blocks(f):
    """The blocks of accessors.tmpl that field f has, in order."""
    blocks = ["field_get"]
    if not f.is_parent:
        blocks.append("field_edit")
    if f.is_pointer:
        blocks.append("pointer_get_multi" if f.multi else "pointer_get_single")
        if not f.is_parent:
            blocks.append("pointer_edit_multi" if f.multi else "pointer_edit_single")
    if f.is_value and f.multi:
        blocks.append("value_multi")
    elif f.is_value:
        blocks += ["value_get_copy" if f.by_value else "value_get_ref", "value_single"]
    blocks.append("handles")
    return blocks


def accessors(c, f, qualifier):
    """The accessor blocks of field f rendered, each a list of lines; `qualifier` precedes
    the function names ("XBase::" for definitions, "" for declarations)."""
    t = template("accessors.tmpl")
    values = dict(X=c.name, Q=qualifier, P="SF" if f.is_map else f.prefix, n=f.cname, m=f.member,
                  fc=f.field_class, T=f.type, fid=f.fid, edit=mark_edited(f), handle_methods=[])
    if f.is_pointer and not f.is_parent:
        values["handle_methods"] = t.lines("handle_methods_multi" if f.multi else "handle_methods_single", **values)
    return [t.lines(block, **values) for block in accessor_blocks(f)]


def signatures(lines):
    """The signature lines of the functions in rendered accessor blocks."""
    return [line for line in lines if line and not line[0].isspace() and line not in ("{", "}")]


# ---------------------------------------------------------------------------
# OSG<X>Base.h
# ---------------------------------------------------------------------------

def base_h(c):
    t = template("Base.h.tmpl")
    X, B = c.name, c.base
    fields = c.fields

    includes = []
    for f in fields:
        if f.is_pointer and f.type != X:
            header = "OSG%sFields.h" % f.type
            if header not in includes:
                includes.append(header)
    includes += c.field_headers

    ids = []
    value = t.text("first_id")
    for f in fields:
        ids += t.lines("field_id", fid=f.fid, value=value)
        value = t.text("id_after", fid=f.fid)

    def accessor_groups(public):
        lines = []
        for f in fields:
            if f.protected == public:
                continue
            declarations = [t.text("declaration", signature=s)
                            for block in accessors(c, f, "") for s in signatures(block)]
            lines += spaced(t.lines("accessor_group", name=f.name, declarations=declarations))
        return lines

    change_cache_masks, change_cache_members = [], []
    if c.change_cache:
        change_cache_masks += [""] + t.lines("change_cache_mask", X=X, masks=mask_union(c.change_cache))
        change_cache_members += t.lines("change_cache_member")
    if c.size_change:
        change_cache_masks += t.lines("size_change_mask", masks=mask_union(c.size_change))
        change_cache_members += t.lines("size_change_member")

    return file_text(t.lines(
        "file", generated_note=common().text("generated_note", X=X), X=X, XU=X.upper(), B=B, P=c.parent_class,
        parent_header=c.parent_header,
        includes=[t.text("include", header=h) for h in includes],
        field_ids=ids, next_id=value,
        field_masks=[t.text("field_mask", mask=f.mask, fid=f.fid) for f in fields],
        field_typedefs=spaced([t.text("field_typedef", fc=f.field_class, type_name=f.prefix + f.cname + "Type")
                               for f in fields]),
        public_accessors=accessor_groups(True),
        parent_link_functions=spaced(t.lines("parent_link_functions") if any(f.is_parent for f in fields) else []),
        creation_functions=[] if c.abstract else spaced(t.lines("creation_functions", X=X)),
        protected_accessors=accessor_groups(False),
        change_cache_masks=change_cache_masks,
        members=spaced([t.text("member", fc=f.field_class, member=f.member) for f in fields]),
        change_cache_members=spaced(change_cache_members),
        aspect_copy=[] if c.abstract else t.lines("aspect_copy")))


# ---------------------------------------------------------------------------
# OSG<X>Base.cpp
# ---------------------------------------------------------------------------

def default_init(t, c, f):
    """The constructor argument of field f in a default-constructed container."""
    if f.is_child:
        return t.text("init_linked", fid=f.fid, T=f.type, link=cap(f.link_parent))
    if f.is_map:
        return t.text("init_map", fid=f.fid)
    if f.is_pointer or f.multi:
        return ""
    value = (f.default or "").strip()
    if not value or value == "NULL":
        return ""
    if f.type == "std::string":
        return t.text("init_string", literal=value if value.startswith('"') else cpp_string(value))
    if f.components:
        # One value for a vector type stands for every component.
        parts = [p.strip() for p in value.split(",") if p.strip()]
        if len(parts) == 1:
            parts = parts * f.components
        value = ", ".join(parts)
    return t.text("init_value", T=f.type, value=value)


def copy_init(t, c, f):
    if f.is_child or f.is_map:
        return default_init(t, c, f)
    if f.is_pointer:
        return ""
    return t.text("init_copy", m=f.member)


def registration(t, c):
    """The field type objects and their getters: (object lines, getter lines)."""
    X = c.name

    def field_type_object(prefix, name, kind):
        objects.extend(t.lines("field_type_object", var=t.text("field_type_var", name=name), name=name, kind=kind,
                               C=prefix[0], X=X, cardinality=CARD_NAME[prefix]))
        return t.text("field_type_var", name=name)

    objects = []
    pointer_vars = [(prefix, policy, field_type_object(prefix, "%s%s%sPtr" % (prefix, policy, X), ""))
                    for prefix, policy in FIELD_TYPE_ORDER if wants(c.pointer_field_types, CARD_WORD[prefix])]
    linked_vars = [(kind, [field_type_object(prefix, "%s%s%sPtr" % (prefix, name, X), kind)
                           for prefix in ("SF", "MF") if wants(getattr(c, attr), CARD_WORD[prefix])])
                   for attr, kind, name, _ in LINKED_FIELDS]

    getters = []
    if pointer_vars:
        branches = []
        for prefix in ("SF", "MF"):
            cases = [t.text("policy_case", policy=policy, var=var) for p, policy, var in pointer_vars if p == prefix]
            if cases:
                branches += t.lines("cardinality_branch", cardinality=CARD_NAME[prefix], cases=cases)
        getters += spaced(t.lines("pointer_field_type_getter", X=X, branches=branches, fallback=pointer_vars[0][2]))
    for kind, vars_ in linked_vars:
        if len(vars_) == 2:
            body = t.lines("linked_field_type_both", single=vars_[0], multi=vars_[1])
        elif vars_:
            body = t.lines("linked_field_type_one", var=vars_[0])
        else:
            continue
        getters += spaced(t.lines("linked_field_type_getter", X=X, kind=kind, body=body))
    return objects, getters


def base_cpp(c):
    t = template("Base.cpp.tmpl")
    X, B = c.name, c.base
    fields = c.fields
    v = dict(X=X, B=B)

    includes = ["OSG%s.h" % X, "OSGFieldContainerImpl.h"]
    for f in fields:
        if f.is_pointer and f.type != X and "OSG%s.h" % f.type not in includes:
            includes.append("OSG%s.h" % f.type)
    if any((f.default or "").strip().startswith("GL_") for f in fields):
        includes.append("OSGGL.h")
    if c.render_callbacks and "OSGRenderAction.h" not in includes:
        includes.append("OSGRenderAction.h")
    includes += [h for h in c.default_headers if h not in includes]

    objects, getters = registration(t, c)

    if fields:
        descriptions = spaced(t.lines("descriptions_start"))
        for f in fields:
            descriptions += spaced(t.lines(
                "description", B=B, fc=f.field_class, name=f.name, doc=cpp_string(f.doc), fid=f.fid, mask=f.mask,
                internal=t.text("true" if f.internal else "false"), n=f.cname,
                flags="MFDefaultFlags" if f.multi else "SFDefaultFlags"))
    else:
        descriptions = t.lines("no_descriptions")

    default_inits = [t.text("initializer", member="Inherited", value="")]
    copy_inits = [t.text("initializer", member="Inherited", value="source")]
    for f in fields:
        default_inits.append(t.text("initializer", member=f.member, value=default_init(t, c, f)))
        copy_inits.append(t.text("initializer", member=f.member, value=copy_init(t, c, f)))

    accessor_lines = []
    qualifier = template("accessors.tmpl").text("qualifier", B=B)
    for f in fields:
        for block in accessors(c, f, qualifier):
            accessor_lines += spaced(block)

    def per_field(block, select=lambda f: True, **extra):
        return [line for f in fields if select(f)
                for line in t.lines(block, mask=f.mask, m=f.member, n=f.cname, edit=mark_edited(f), **extra)]

    copied = [f for f in fields if f.is_pointer and not f.is_parent and f.copy_on_create]
    share = []
    if copied:
        share = t.lines("share_pointers", X=X, fields=[
            line for f in copied
            for line in t.lines("share_multi" if f.multi else "share_single", m=f.member, n=f.cname)])

    sync = [line for f in fields if not (f.is_parent or f.is_child or f.is_map)
            for line in t.lines("sync_multi" if f.multi else "sync_single", mask=f.mask, m=f.member)]

    release = []
    for f in fields:
        if f.is_map:
            release += t.lines("release_map", edit=mark_edited(f), m=f.member)
        elif f.is_pointer and not f.is_parent:
            release += t.lines("release_multi" if f.multi else "release_single", X=X, n=f.cname)
    unshared = [f for f in fields if f.is_value and f.multi]
    if unshared:
        release += t.lines("release_start_unshare")
        release += [line for f in unshared for line in t.lines("release_unshare", m=f.member)]

    parent_links = []
    parents = [f for f in fields if f.is_parent]
    if parents:
        def branches(kind):
            return [line for f in parents
                    for line in t.lines("parent_branch", fid=f.fid, T=f.type, lines=t.lines(
                        "%s_%s" % (kind, "multi" if f.multi else "single"), edit=mark_edited(f), m=f.member))]
        parent_links = spaced(t.lines("parent_link_functions", B=B, link_branches=branches("link"),
                                      unlink_branches=branches("unlink")))

    return file_text(t.lines(
        "file", generated_note=common().text("generated_note", X=X), **v,
        includes=[t.text("include", header=h) for h in includes],
        field_type_objects=objects,
        parent_pointer=t.text("null") if c.is_root else t.text("quoted", text=c.parent + "Ptr"),
        fcd_literal=raw_literal(c.text),
        prototype_function=[] if c.abstract else spaced(t.lines("prototype_function", **v)),
        parent_name=t.text("null") if c.is_root else t.text("quoted", text=c.parent),
        group=cpp_string(c.group),
        prototype=t.text("null") if c.abstract else t.text("prototype", X=X),
        documentation=cpp_string(c.doc),
        field_type_getters=getters,
        descriptions=descriptions,
        default_inits=comma_separated(default_inits),
        copy_inits=comma_separated(copy_inits),
        accessors=accessor_lines,
        bin_size_fields=per_field("bin_size_field"),
        to_bin_fields=per_field("to_bin_field"),
        from_bin_fields=per_field("from_bin_field"),
        creation_functions=[] if c.abstract else spaced(t.lines("creation_functions", **v)),
        share_pointers=share,
        sync_fields=sync,
        release_fields=release,
        parent_link_functions=parent_links,
        change_collection=(t.lines("collect_changes") if c.change_cache else [])
        + (t.lines("collect_size_change") if c.size_change else []),
        render_callbacks=t.lines("register_render_callbacks", X=X) if c.render_callbacks else []))


def outputs(c):
    """The generated files of container c: {file name: text}."""
    return {
        "OSG%sFields.h" % c.name: fields_h(c),
        "OSG%sBase.h" % c.name: base_h(c),
        "OSG%sBase.cpp" % c.name: base_cpp(c),
    }
