/*
 * Sets extreme values in the value and text fields of registered container types, draws a small
 * scene with each, and checks that out-of-range values are named in a warning and that later
 * frames do not warn again. tableProblems compares the table of bounds with the registry,
 * enumerateCases turns both into one flat list, and runCases draws a range of that list and writes
 * its results line by line to a file descriptor. A case stores its value only as a number;
 * valueCount, valueLabel, makeValue and caseValue must agree on what that number means. For each
 * case the scene is built first, then the value is set, then the frames are drawn.
 */
#include "FieldBoundsCases.h"

#include "GLTestScenes.h"
#include "SceneGraphLogCapture.h"
#include "TestNodes.h"

#include "OSGAutoSplatsStage.h"
#include "OSGBackground.h"
#include "OSGCameraDecorator.h"
#include "OSGChangeList.h"
#include "OSGChunkMaterial.h"
#include "OSGChunkOverrideGroup.h"
#include "OSGColorLensStage.h"
#include "OSGColorMappingStage.h"
#include "OSGDirectionalLight.h"
#include "OSGFboToPointCloudStage.h"
#include "OSGFieldContainerFactory.h"
#include "OSGFieldHandle.h"
#include "OSGForeground.h"
#include "OSGFrameBufferObject.h"
#include "OSGGBufferStage.h"
#include "OSGGBufferStageRenderTarget.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGradientBackground.h"
#include "OSGGroup.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGHeadlessWindow.h"
#include "OSGImage.h"
#include "OSGIntersectAction.h"
#include "OSGLight.h"
#include "OSGLightEngine.h"
#include "OSGLine.h"
#include "OSGMaterialChunk.h"
#include "OSGMultiPassMaterial.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPolygonChunk.h"
#include "OSGPostprocessingStage.h"
#include "OSGRenderAction.h"
#include "OSGRenderBuffer.h"
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderProgramVariableChunk.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGSimpleStage.h"
#include "OSGSimpleStatisticsForeground.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGSolidBackground.h"
#include "OSGStage.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureEnvChunk.h"
#include "OSGTextureObjChunk.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGTraverse.h"
#include "OSGTriangleIterator.h"
#include "OSGViewport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <type_traits>

#include <unistd.h>

namespace FieldBoundsTest
{

using namespace OSG;

namespace
{

// ---- values ---------------------------------------------------------------------------

enum class ValueKind
{
    // Compound types take the kind of their components: Vec2u and Color3ub count as integral,
    // Matrix and BoxVolume as floating.
    Integral,
    Floating,
    Text,
    // Names not in kindOf's map, bool among them. valueCount gives them no values and testedField
    // leaves them out.
    Unknown
};

// The element kind of a field type name ("SFInt32" -> Int32).
std::string elementName(const std::string& fieldType)
{
    // A name of two characters or fewer gives an empty element, which kindOf then reports as
    // Unknown.
    return fieldType.size() > 2 ? fieldType.substr(2) : std::string();
}

// Decides between the multi and the single field handle in setTyped, and whether valueCount adds
// the case with many entries.
bool isMulti(const std::string& fieldType)
{
    return fieldType.compare(0, 2, "MF") == 0;
}

// The gate for what gets tested. An element type added here also needs a branch in makeValue that
// fits it and a line in setFieldValue, and an integral one needs its range in caseValue; without
// the line in setFieldValue its cases fail because the value cannot be set.
ValueKind kindOf(const std::string& element)
{
    static const std::map<std::string, ValueKind> kinds = {
        {"Int8", ValueKind::Integral},       {"UInt8", ValueKind::Integral},     {"Int16", ValueKind::Integral},
        {"UInt16", ValueKind::Integral},     {"Int32", ValueKind::Integral},     {"UInt32", ValueKind::Integral},
        {"Int64", ValueKind::Integral},      {"UInt64", ValueKind::Integral},    {"GLenum", ValueKind::Integral},
        {"Vec2u", ValueKind::Integral},      {"Vec2i", ValueKind::Integral},     {"Vec3i", ValueKind::Integral},
        {"Color3ub", ValueKind::Integral},   {"Color4ub", ValueKind::Integral},  {"Real32", ValueKind::Floating},
        {"Real64", ValueKind::Floating},     {"Vec2f", ValueKind::Floating},     {"Vec3f", ValueKind::Floating},
        {"Vec4f", ValueKind::Floating},      {"Vec3d", ValueKind::Floating},     {"Pnt2f", ValueKind::Floating},
        {"Pnt3f", ValueKind::Floating},      {"Pnt4f", ValueKind::Floating},     {"Pnt3d", ValueKind::Floating},
        {"Color3f", ValueKind::Floating},    {"Color4f", ValueKind::Floating},   {"Matrix", ValueKind::Floating},
        {"Quaternion", ValueKind::Floating}, {"BoxVolume", ValueKind::Floating}, {"string", ValueKind::Text}};
    auto it = kinds.find(element);
    return it != kinds.end() ? it->second : ValueKind::Unknown;
}

// Extreme values: integral ones as (label, selector), floating ones as doubles.
const char* const IntegralLabels[] = {"0", "-1", "min", "max"};
// The index is the value number of a case. valueCount and caseValue repeat the length 8, so a new
// entry means changing both, and FloatingLabels as well. The double limits are brought into the
// range of narrower types by floatingValue.
const double      FloatingValues[] = {0.0,
                                      -1.0,
                                      -std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      1e30};
// Same order and length as FloatingValues.
const char* const FloatingLabels[] = {"0", "-1", "lowest", "max", "NaN", "+inf", "-inf", "1e30"};

// Hostile texts: formats, paths and shader text alike get each.
std::vector<std::string> hostileTexts()
{
    // 2000 parentheses open and close around one number, so the text is balanced but very deeply
    // nested.
    std::string nested = "#version 120\nvoid main() { gl_FragColor = vec4(";
    nested += std::string(2000, '(') + "1.0" + std::string(2000, ')') + "); }\n";
    // The length is given because the third byte is zero: built from the literal alone, the string
    // would stop after two bytes.
    std::string garbage("\xff\xfe\x00\x01 \xc3\x28 %s", 10);
    // The order must match TextLabels, which is looked up with the same index. The second text is
    // 1 << 20, or 1048576, characters long.
    return {std::string(),
            std::string(1 << 20, 'x'),
            "%s%s%s%n%n%99999999d%.2147483647f%*d%MB%r%%",
            "../../../../../../../../../../../../../../proc/self/",
            garbage,
            "#version 9999\n#error hostile\n#extension GL_none : require\nvoid main( {",
            nested,
            std::string(100000, '\n')};
}

// Used in place of the texts themselves, which are too long or unprintable for a case's label.
const char* const TextLabels[] = {"empty",         "1 MiB",       "format codes", "path upwards",
                                  "invalid UTF-8", "broken GLSL", "nesting",      "many lines"};

// The number of values of a field type (an MF field has one more: many elements).
UInt32 valueCount(const std::string& fieldType)
{
    const ValueKind kind  = kindOf(elementName(fieldType));
    // The 4 and the 8 are the lengths of IntegralLabels and FloatingValues. SFInt32 has 4 values
    // and MFInt32 5, SFReal32 has 8 and MFReal32 9.
    UInt32          count = kind == ValueKind::Integral   ? 4
                            : kind == ValueKind::Floating ? 8
                            : kind == ValueKind::Text     ? static_cast<UInt32>(hostileTexts().size())
                                                          : 0;
    // An Unknown element stays at 0 for an MF field too, so it gets no case with many entries
    // either.
    return count == 0 ? 0 : count + (isMulti(fieldType) ? 1 : 0);
}

// Expects a value below valueCount for the same field type, as the loop in enumerateCases gives
// it.
std::string valueLabel(const std::string& fieldType, UInt32 value)
{
    const ValueKind kind = kindOf(elementName(fieldType));
    // The count without the extra MF case: for MFInt32 it is 5 - 1 = 4, so values 0 to 3 use the
    // labels and value 4 is the one with many entries. For an SF field the base equals the count
    // and is never reached.
    const UInt32    base = valueCount(fieldType) - (isMulti(fieldType) ? 1 : 0);
    if(value >= base)
        return "100000 entries";
    switch(kind)
    {
    case ValueKind::Integral:
        return IntegralLabels[value];
    case ValueKind::Floating:
        return FloatingLabels[value];
    default:
        return TextLabels[value];
    }
}

// For unsigned types the four selectors give only two different values: UInt8 yields 0, 255, 0 and
// 255. caseValue has to follow the same order.
template <class T> T integralValue(UInt32 value)
{
    switch(value)
    {
    case 0:
        return T(0);
    case 1:
        // Wraps to the largest value for unsigned types.
        return static_cast<T>(-1);
    case 2:
        return std::numeric_limits<T>::min();
    default:
        return std::numeric_limits<T>::max();
    }
}

// Turns the double at this index into T without ever converting a finite number that T cannot
// hold.
template <class T> T floatingValue(UInt32 value)
{
    const double v = FloatingValues[value];
    // NaN and the infinities must go first: +inf would pass the comparison below and turn into the
    // largest finite value.
    if(std::isnan(v) || std::isinf(v))
        return static_cast<T>(v);
    // A double beyond float's range has no defined conversion, so the double maximum becomes about
    // 3.4e38 for Real32. 1e30 lies below that and is converted as it is.
    if(v >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    // The same on the negative side, where lowest() is needed because min() is the smallest
    // positive number for floating types.
    if(v <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    return static_cast<T>(v);
}

// Fills every component of a compound value (vectors, colours, matrices, quaternions).
template <class ValueT, class ComponentT> ValueT compound(ComponentT component)
{
    // Works only for types that consist of nothing but ComponentT values, because the loop writes
    // over the whole object. Vec2i, for example, is written as two Int32. The check sees the size
    // alone, so the right component type is up to the caller.
    static_assert(sizeof(ValueT) % sizeof(ComponentT) == 0, "a compound of components");
    ValueT      result;
    ComponentT* parts = reinterpret_cast<ComponentT*>(&result);
    for(std::size_t i = 0; i < sizeof(ValueT) / sizeof(ComponentT); ++i)
        parts[i] = component;
    return result;
}

template <class ValueT> ValueT makeValue(const std::string& element, UInt32 value);

// The C++ type alone picks the branch; the element name is not used. The branches must stay "if
// constexpr", since most would not compile for the other types, such as a numeric limit cast to a
// string. Whatever is not listed falls to the last branch and is filled with Real32 components,
// which suits the float vectors, points, colours, Matrix and Quaternion.
template <class ValueT> ValueT makeValue(const std::string&, UInt32 value)
{
    if constexpr(std::is_same<ValueT, std::string>::value)
        return hostileTexts()[value];
    else if constexpr(std::is_same<ValueT, Real32>::value || std::is_same<ValueT, Real64>::value)
        return floatingValue<ValueT>(value);
    else if constexpr(std::is_integral<ValueT>::value)
        return integralValue<ValueT>(value);
    else if constexpr(std::is_same<ValueT, Vec2u>::value)
        return compound<ValueT, UInt32>(integralValue<UInt32>(value));
    else if constexpr(std::is_same<ValueT, Vec2i>::value || std::is_same<ValueT, Vec3i>::value)
        return compound<ValueT, Int32>(integralValue<Int32>(value));
    else if constexpr(std::is_same<ValueT, Color3ub>::value || std::is_same<ValueT, Color4ub>::value)
        return compound<ValueT, UInt8>(integralValue<UInt8>(value));
    else if constexpr(std::is_same<ValueT, Vec3d>::value || std::is_same<ValueT, Pnt3d>::value)
        return compound<ValueT, Real64>(floatingValue<Real64>(value));
    else if constexpr(std::is_same<ValueT, BoxVolume>::value)
    {
        // Goes through setBounds instead of compound, which would also overwrite anything else the
        // object stores. All six bounds get the same value, so the box is a single point.
        const Real32 v = floatingValue<Real32>(value);
        BoxVolume    box;
        box.setBounds(v, v, v, v, v, v);
        return box;
    }
    else
        return compound<ValueT, Real32>(floatingValue<Real32>(value));
}

// Sets the field behind `handle` to value `value` of its kind; false when the handle is not of
// the element type ValueT.
template <class ValueT, Int32 NS = 0> bool setTyped(EditFieldHandle* handle, const std::string& fieldType, UInt32 value)
{
    const std::string element = elementName(fieldType);
    if(isMulti(fieldType))
    {
        // The cast doubles as the type test: a handle for another element type gives null, and the
        // caller tries the next one with the field still untouched.
        auto* typed = dynamic_cast<EditMFieldHandle<MField<ValueT, NS>>*>(handle);
        if(typed == nullptr)
            return false;
        MField<ValueT, NS>* field = typed->getField();
        // The default entries go, so the field holds just what the case gives it.
        field->clear();
        // The last value number of an MF field is the case with many entries: MFInt32 has 5
        // values, so value 4 meets 4 + 1 == 5.
        if(value + 1 == valueCount(fieldType))
        {
            // Value 0 of a text is the empty string, so texts get a visible character instead; the
            // other types are filled with their zero.
            if constexpr(std::is_same<ValueT, std::string>::value)
                field->resize(100000, std::string("x"));
            else
                field->resize(100000, makeValue<ValueT>(element, 0));
        }
        else
            field->push_back(makeValue<ValueT>(element, value));
        return true;
    }
    // Single fields work the same way, and the many-entries number does not occur for them.
    auto* typed = dynamic_cast<EditSFieldHandle<SField<ValueT, NS>>*>(handle);
    if(typed == nullptr)
        return false;
    typed->getField()->setValue(makeValue<ValueT>(element, value));
    return true;
}

// Returns false when the container has no such field or when none of the types listed below
// matches its handle. runCases reports both as a failed case.
bool setFieldValue(FieldContainer* container, const std::string& field, const std::string& fieldType, UInt32 value)
{
    EditFieldHandlePtr handle = container->editField(field.c_str());
    if(handle == nullptr)
        return false;
    EditFieldHandle* h = handle.get();
    // The chain stops at the first type whose handle fits, and the tries before it change nothing.
    // GLenum carries its own namespace argument because in C++ it is the same type as an unsigned
    // integer, so only the namespace tells its field apart from a UInt32 field.
    return setTyped<Int8>(h, fieldType, value) || setTyped<UInt8>(h, fieldType, value) ||
           setTyped<Int16>(h, fieldType, value) || setTyped<UInt16>(h, fieldType, value) ||
           setTyped<Int32>(h, fieldType, value) || setTyped<UInt32>(h, fieldType, value) ||
           setTyped<Int64>(h, fieldType, value) || setTyped<UInt64>(h, fieldType, value) ||
           setTyped<GLenum, GLenumNamespace>(h, fieldType, value) || setTyped<Real32>(h, fieldType, value) ||
           setTyped<Real64>(h, fieldType, value) || setTyped<std::string>(h, fieldType, value) ||
           setTyped<Vec2f>(h, fieldType, value) || setTyped<Vec3f>(h, fieldType, value) ||
           setTyped<Vec4f>(h, fieldType, value) || setTyped<Vec3d>(h, fieldType, value) ||
           setTyped<Vec2u>(h, fieldType, value) || setTyped<Vec2i>(h, fieldType, value) ||
           setTyped<Vec3i>(h, fieldType, value) || setTyped<Pnt2f>(h, fieldType, value) ||
           setTyped<Pnt3f>(h, fieldType, value) || setTyped<Pnt4f>(h, fieldType, value) ||
           setTyped<Pnt3d>(h, fieldType, value) || setTyped<Color3f>(h, fieldType, value) ||
           setTyped<Color4f>(h, fieldType, value) || setTyped<Color3ub>(h, fieldType, value) ||
           setTyped<Color4ub>(h, fieldType, value) || setTyped<Matrix>(h, fieldType, value) ||
           setTyped<Quaternion>(h, fieldType, value) || setTyped<BoxVolume>(h, fieldType, value);
}

// ---- the registry ----------------------------------------------------------------------

// The type among `type` and its parents that declares `field`: the farthest that has it.
const FieldContainerType* declaringType(const FieldContainerType* type, const std::string& field)
{
    // Also the answer when no parent has the field, even if the type itself lacks it, so callers
    // look up the field description as well.
    const FieldContainerType* owner = type;
    for(const FieldContainerType* t = type->getParent(); t != nullptr; t = t->getParent())
    {
        // No early stop: a derived type's descriptions include inherited ones, so each type
        // between the declaring one and the start has the field, and the last match going up is
        // the one wanted.
        if(t->getFieldDesc(field.c_str()) != nullptr)
            owner = t;
    }
    return owner;
}

// The value and text fields the test gives values: not internal, not pointers, not bool.
bool testedField(const FieldDescriptionBase* desc)
{
    // The null check comes first because callers pass whatever getFieldDesc returns for an id.
    if(desc == nullptr || desc->isInternal() || desc->isPtrField())
        return false;
    return kindOf(elementName(desc->getFieldType().getName())) != ValueKind::Unknown;
}

// Accepts a null entry, so callers can pass the result of findTypeEntry directly. The result
// points into the table and is stored in the cases, so the table must stay unchanged while they
// are in use.
const FieldBound* findBound(const TypeEntry* entry, const std::string& field)
{
    if(entry == nullptr)
        return nullptr;
    for(const FieldBound& bound : entry->fields)
        if(bound.field == field)
            return &bound;
    return nullptr;
}

// The factory's order becomes the order of the cases, and with it the meaning of a case number.
std::vector<FieldContainerType*> registeredTypes()
{
    std::vector<FieldContainerType*> types;
    for(auto it = FieldContainerFactory::the()->beginTypes(); it != FieldContainerFactory::the()->endTypes(); ++it)
        types.push_back(it->second);
    return types;
}

// Whether a drawn entry's type and all its parents are drawn (a type below a not-drawn
// one, a window's, is not drawn either).
bool isDrawn(const FieldContainerType* type)
{
    for(const FieldContainerType* t = type; t != nullptr; t = t->getParent())
    {
        const TypeEntry* entry = findTypeEntry(t->getName());
        // A type without an entry counts as not drawn: it gets no cases, and tableProblems is what
        // reports it.
        if(entry == nullptr || !entry->notDrawn.empty())
            return false;
    }
    return true;
}

} // namespace

// Compares in both directions: registered types and tested fields missing from the table, and
// table entries that match nothing registered. An empty result means the two agree.
std::vector<std::string> tableProblems()
{
    std::vector<std::string>    problems;
    std::map<std::string, bool> seen;
    for(FieldContainerType* type : registeredTypes())
    {
        const TypeEntry* entry = findTypeEntry(type->getName());
        // Recorded before the check for an entry, so the last loop knows each registered type.
        seen[type->getName()]  = true;
        if(entry == nullptr)
        {
            // One message for the type; its fields are not listed one by one.
            problems.push_back(type->getName() + ": no entry in the table (FieldBoundsTable.cpp)");
            continue;
        }
        // Field ids start at 1, so the upper limit is inclusive.
        for(UInt32 id = 1; id <= type->getNumFieldDescs(); ++id)
        {
            const FieldDescriptionBase* desc = type->getFieldDesc(id);
            if(!testedField(desc))
                continue;
            const FieldContainerType* owner = declaringType(type, desc->getName());
            // Inherited fields belong in the entry of the type that declares them; otherwise a
            // field of Stage would need repeating for each type below it.
            if(owner != type)
                continue;
            if(findBound(entry, desc->getName()) == nullptr)
                problems.push_back(type->getName() + "." + desc->getName() + " (" + desc->getFieldType().getName() +
                                   "): no entry in the table");
        }
        for(const FieldBound& bound : entry->fields)
        {
            const FieldDescriptionBase* desc = type->getFieldDesc(bound.field.c_str());
            // The second condition catches a field that exists but is inherited, such as one
            // declared by Stage and listed under a type derived from it.
            if(desc == nullptr || declaringType(type, bound.field) != type)
                problems.push_back(type->getName() + "." + bound.field +
                                   ": the table names a field the type "
                                   "does not declare");
        }
    }
    for(const TypeEntry& entry : fieldBoundsTable())
        if(!seen.count(entry.type))
            problems.push_back(entry.type + ": in the table but not registered");
    return problems;
}

// An inherited field is listed again for each drawn type that has it, because each type may use it
// differently. A type with one SFInt32 and one MFReal32 field gives 4 + 9 = 13 cases.
std::vector<Case> enumerateCases()
{
    std::vector<Case> cases;
    for(FieldContainerType* type : registeredTypes())
    {
        // runCases has to create an instance, which an abstract type or one without a prototype
        // does not allow.
        if(type->isAbstract() || type->getPrototype() == nullptr || !isDrawn(type))
            continue;
        for(UInt32 id = 1; id <= type->getNumFieldDescs(); ++id)
        {
            const FieldDescriptionBase* desc = type->getFieldDesc(id);
            if(!testedField(desc))
                continue;
            const FieldContainerType* owner     = declaringType(type, desc->getName());
            const std::string         fieldType = desc->getFieldType().getName();
            // Looked up under the declaring type, since the table lists a field only there. It may
            // be null, and runCases then checks only for repeated warnings.
            const FieldBound*         bound     = findBound(findTypeEntry(owner->getName()), desc->getName());
            for(UInt32 v = 0; v < valueCount(fieldType); ++v)
            {
                cases.push_back(Case{type->getName(), owner->getName(), desc->getName(), fieldType, v,
                                     valueLabel(fieldType, v), bound});
            }
        }
    }
    return cases;
}

// ---- the scenes ------------------------------------------------------------------------------

namespace
{

// Places vertices by the fixed-function matrices, so it works with whichever camera the scene
// uses.
const char* const VertexProgram   = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
// Green, unlike the blue quad and the red given as vertex colours.
const char* const FragmentProgram = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// The window, viewport, camera and actions every case draws with.
struct Rig
{
    HeadlessWindowRecPtr    window;
    ViewportRecPtr          viewport;
    // The node the rig's camera looks from; scenes also hand it to lights and to cameras under
    // test.
    NodeRecPtr              beacon;
    TransformRecPtr         placement;
    PerspectiveCameraRecPtr camera;
    // Kept here because a background case replaces the viewport's, and runCases puts this one
    // back.
    SolidBackgroundRecPtr   background;
    // Replaced at the start of each case.
    RenderActionRefPtr      render;
    // Shared by all cases; useScene sets its line anew before each pick.
    IntersectActionRefPtr   pick;
};

// Four RGB texels of three bytes each, 2 * 2 * 3 = 12 in all: red, green, blue and white.
ImageTransitPtr smallImage()
{
    const UInt8     texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    ImageTransitPtr image    = Image::create();
    image->set(Image::OSG_RGB_PF, 2, 2, 1, 1, 1, 0.0, texels);
    return image;
}

NodeTransitPtr quad()
{
    return OSGTest::makeUnlitQuad(Color3f(0.f, 0.f, 1.f), -1.f, -1.f, 1.f, 1.f);
}

// A few points with normals, for the point-cloud stages.
NodeTransitPtr points()
{
    std::vector<Pnt3f> at;
    // A grid of 4 by 4 points from -0.8 to -0.5 on both axes: i = 5 gives column 1 and row 1, so
    // (-0.7, -0.7, 0).
    for(int i = 0; i < 16; ++i)
        at.push_back(Pnt3f(-0.8f + 0.1f * float(i % 4), -0.8f + 0.1f * float(i / 4), 0.f));
    GeometryRecPtr geo = OSGTest::makePrimitiveGeo(GL_POINTS, at);
    return NodeTransitPtr(OSGTest::makeNode(geo).get());
}

// The quad's geometry with `property` in the slot its type fills.
NodeTransitPtr quadWithProperty(FieldContainer* property)
{
    // The C++ type of the property picks the slot, and the values fit the quad's four corners and
    // one primitive. Types not tested for here leave the quad as it was, so a new property type
    // needs its own branch to be drawn.
    NodeRecPtr node = quad();
    auto*      geo  = static_cast<Geometry*>(node->getCore());
    if(auto* p = dynamic_cast<GeoPnt3fProperty*>(property))
    {
        // Copies the corners while the geometry still holds its old positions; setPositions
        // replaces them afterwards.
        for(UInt32 i = 0; i < geo->getPositions()->size(); ++i)
            p->push_back(static_cast<GeoPnt3fProperty*>(geo->getPositions())->getValue(i));
        geo->setPositions(p);
    }
    else if(auto* n = dynamic_cast<GeoVec3fProperty*>(property))
    {
        for(UInt32 i = 0; i < 4; ++i)
            n->push_back(Vec3f(0.f, 0.f, 1.f));
        geo->setNormals(n);
    }
    else if(auto* t = dynamic_cast<GeoVec2fProperty*>(property))
    {
        // Bit 0 of i is s and bit 1 is t: (0,0), (1,0), (0,1), (1,1).
        for(UInt32 i = 0; i < 4; ++i)
            t->push_back(Vec2f(float(i & 1), float(i >> 1)));
        geo->setTexCoords(t);
    }
    else if(auto* t4 = dynamic_cast<GeoVec4fProperty*>(property))
    {
        for(UInt32 i = 0; i < 4; ++i)
            t4->push_back(Vec4f(0.f, 0.f, 0.f, 1.f));
        geo->setTexCoords1(t4);
    }
    else if(auto* c3 = dynamic_cast<GeoColor3fProperty*>(property))
    {
        for(UInt32 i = 0; i < 4; ++i)
            c3->push_back(Color3f(1.f, 0.f, 0.f));
        geo->setColors(c3);
    }
    else if(auto* c4 = dynamic_cast<GeoColor4fProperty*>(property))
    {
        for(UInt32 i = 0; i < 4; ++i)
            c4->push_back(Color4f(1.f, 0.f, 0.f, 1.f));
        geo->setColors(c4);
    }
    else if(auto* types = dynamic_cast<GeoUInt8Property*>(property))
    {
        // One strip in place of the quad's own primitive type; the lengths stay as they are.
        types->push_back(GL_TRIANGLE_STRIP);
        geo->setTypes(types);
    }
    else if(auto* lengths = dynamic_cast<GeoUInt32Property*>(property))
    {
        // One primitive that uses all four corners.
        lengths->push_back(4);
        geo->setLengths(lengths);
    }
    else if(auto* indices = dynamic_cast<GeoUInt16Property*>(property))
    {
        // Names the corners in the order they are stored, so the quad looks the same with indices.
        for(UInt16 i = 0; i < 4; ++i)
            indices->push_back(i);
        geo->setIndices(indices);
    }
    // The local node still holds a reference while the returned pointer takes its own, so the node
    // lives through the hand-over.
    return NodeTransitPtr(node.get());
}

// A material holding `chunk` (with what the chunk needs to work).
ChunkMaterialTransitPtr materialWith(StateChunk* chunk)
{
    // The chunk under test is added last, after its helpers. What it needs is set on the chunk
    // itself, as with a texture's image, or put into the material beside it, as with a program for
    // the shader variables.
    ChunkMaterialTransitPtr material = ChunkMaterial::create();
    MaterialChunkRecPtr     colour   = MaterialChunk::create();
    colour->setLit(false);
    material->addChunk(colour);
    if(auto* texture = dynamic_cast<TextureObjChunk*>(chunk))
        texture->setImage(ImageRecPtr(smallImage()));
    // The environment only has an effect together with a texture, so one is added beside it.
    if(dynamic_cast<TextureEnvChunk*>(chunk) != nullptr)
    {
        TextureObjChunkRecPtr texture = TextureObjChunk::create();
        texture->setImage(ImageRecPtr(smallImage()));
        material->addChunk(texture);
    }
    // Tested first, so a SimpleSHLChunk takes its programs as text and is not given separate
    // shader objects too.
    if(auto* shl = dynamic_cast<SimpleSHLChunk*>(chunk))
    {
        shl->setVertexProgram(VertexProgram);
        shl->setFragmentProgram(FragmentProgram);
    }
    else if(auto* program = dynamic_cast<ShaderProgramChunk*>(chunk))
    {
        ShaderProgramRecPtr vertex = ShaderProgram::createVertexShader(false);
        vertex->setProgram(VertexProgram);
        ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
        fragment->setProgram(FragmentProgram);
        program->addShader(vertex);
        program->addShader(fragment);
    }
    if(dynamic_cast<ShaderProgramVariableChunk*>(chunk) != nullptr)
    {
        // Variables need a program to be passed to.
        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram(VertexProgram);
        shl->setFragmentProgram(FragmentProgram);
        material->addChunk(shl);
    }
    material->addChunk(chunk);
    return material;
}

NodeTransitPtr quadWithMaterial(Material* material)
{
    NodeRecPtr node = quad();
    static_cast<Geometry*>(node->getCore())->setMaterial(material);
    return NodeTransitPtr(node.get());
}

// A simple stage over the quad, drawing into `target` (null: the window).
NodeTransitPtr stageOver(FrameBufferObject* target, Camera* camera)
{
    // The camera belongs to the stage, so a scene can use its own without changing the viewport's.
    SimpleStageRecPtr stage = SimpleStage::create();
    stage->setRenderTarget(target);
    stage->setCamera(camera);
    NodeRecPtr node = OSGTest::makeNode(stage);
    node->addChild(NodeRecPtr(quad()));
    return NodeTransitPtr(node.get());
}

// Either attachment may be null. The size of 32 by 32 matches the image made by colourBuffer.
FrameBufferObjectTransitPtr targetWith(FrameBufferAttachment* colour, FrameBufferAttachment* depth)
{
    FrameBufferObjectTransitPtr fbo = FrameBufferObject::create();
    fbo->setSize(32, 32);
    if(colour != nullptr)
    {
        fbo->setColorAttachment(colour, 0);
        // Listed only together with a colour attachment, so a target without one names no draw
        // buffer that does not exist.
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
    }
    fbo->setDepthAttachment(depth);
    return fbo;
}

TextureBufferTransitPtr colourBuffer()
{
    ImageRecPtr image = Image::create();
    // No data and no memory for it: the image only tells the texture its size and format, and
    // drawing supplies the content.
    image->set(Image::OSG_RGBA_PF, 32, 32, 1, 1, 1, 0.0, nullptr, Image::OSG_UINT8_IMAGEDATA, false);
    TextureObjChunkRecPtr texture = TextureObjChunk::create();
    texture->setImage(image);
    TextureBufferTransitPtr buffer = TextureBuffer::create();
    buffer->setTexture(texture);
    return buffer;
}

// What the stages of the stage library need to draw at all: their programs' folder, passes,
// targets.
void prepareStage(FieldContainer* container)
{
    // Containers of other types pass through untouched. This runs before the case's value is set,
    // so a case on one of these paths replaces the folder given here.
    const std::string shaders = VYR_SHADER_DIR;
    if(auto* splats = dynamic_cast<AutoSplatsStage*>(container))
        splats->setShaderPath(shaders);
    else if(auto* lens = dynamic_cast<ColorLensStage*>(container))
    {
        lens->setDefaultShaderProgramPath(shaders);
        // The stage starts without targets and gets one, so it has an output to draw.
        lens->addRenderTarget(ColorLensStage::RenderTarget::create("COLOR", "", 0));
    }
    else if(auto* mapping = dynamic_cast<ColorMappingStage*>(container))
        mapping->setShaderPath(shaders);
    else if(auto* fbo = dynamic_cast<FboToPointCloudStage*>(container))
        fbo->setDefaultShaderProgramPath(shaders);
    else if(auto* hdr = dynamic_cast<HDRWithPostprocessingStage*>(container))
        hdr->setShaderPath(shaders);
    else if(auto* post = dynamic_cast<PostprocessingStage*>(container))
    {
        // Two passes, so the result of one feeds into a chain: the first reads the scene's colour
        // at half size, the second fills the full size with green.
        post->addPass(VertexProgram,
                      "#version 120\nuniform sampler2D PostSceneColorTex;\nvoid main() { "
                      "gl_FragColor = texture2D(PostSceneColorTex, gl_TexCoord[0].st); }\n",
                      Vec2f(0.5f, 0.5f));
        post->addPass(VertexProgram, FragmentProgram, Vec2f(1.f, 1.f));
    }
    else if(auto* gbuffer = dynamic_cast<GBufferStage*>(container))
    {
        gbuffer->initDefaultShaderProgramWithPath(shaders);
        // One target, for the same reason as with the colour lens stage.
        gbuffer->addRenderTarget("COLOR", "", 0);
    }
}

// The small scene drawing `container`; changes the rig (background, foregrounds) as needed.
NodeTransitPtr sceneFor(FieldContainer* container, Rig& rig)
{
    // The order of the tests matters: Geometry and Light are node cores too, so they have to come
    // before the general NodeCore branch, which would only put them above a quad. The container
    // gets what it needs to be drawn but not the case's value, which runCases sets afterwards. A
    // null result means that no branch fits, and the case fails.
    if(auto* node = dynamic_cast<Node*>(container))
    {
        // A node needs a core to be traversed, and the quad below gives it something to draw.
        node->setCore(GroupRecPtr(Group::create()));
        node->addChild(NodeRecPtr(quad()));
        return NodeTransitPtr(node);
    }
    if(auto* geo = dynamic_cast<Geometry*>(container))
    {
        NodeRecPtr source = quad();
        auto*      from   = static_cast<Geometry*>(source->getCore());
        // Shares the quad's properties instead of copying them, leaving the other fields of the
        // geometry under test at their defaults.
        geo->setTypes(from->getTypes());
        geo->setLengths(from->getLengths());
        geo->setPositions(from->getPositions());
        geo->setMaterial(from->getMaterial());
        return NodeTransitPtr(OSGTest::makeNode(geo).get());
    }
    if(dynamic_cast<GeoProperty*>(container) != nullptr)
        return quadWithProperty(container);
    if(auto* image = dynamic_cast<Image*>(container))
    {
        const UInt8 texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        image->set(Image::OSG_RGB_PF, 2, 2, 1, 1, 1, 0.0, texels);
        SimpleTexturedMaterialRecPtr material = SimpleTexturedMaterial::create();
        material->setImage(image);
        return quadWithMaterial(material);
    }
    if(auto* light = dynamic_cast<Light*>(container))
    {
        // The light shines from the rig's camera node and affects the subtree below its own node,
        // hence the quad as a child.
        light->setBeacon(rig.beacon);
        NodeRecPtr node = OSGTest::makeNode(light);
        node->addChild(NodeRecPtr(quad()));
        return NodeTransitPtr(node.get());
    }
    if(auto* engine = dynamic_cast<LightEngine*>(container))
    {
        // An engine works only through a light, so a directional light carries it.
        DirectionalLightRecPtr light = DirectionalLight::create();
        light->setDirection(Vec3f(0.f, 0.f, 1.f));
        light->setBeacon(rig.beacon);
        light->setLightEngine(engine);
        NodeRecPtr node = OSGTest::makeNode(light);
        node->addChild(NodeRecPtr(quad()));
        return NodeTransitPtr(node.get());
    }
    if(auto* core = dynamic_cast<NodeCore*>(container))
    {
        prepareStage(core);
        // An override, for the slots.
        if(auto* overrides = dynamic_cast<ChunkOverrideGroup*>(core))
            overrides->addChunk(PolygonChunkRecPtr(PolygonChunk::create()));
        // Stages get both kinds of geometry, triangles and points, and draw whichever they handle.
        NodeRecPtr node = OSGTest::makeNode(core);
        node->addChild(NodeRecPtr(quad()));
        node->addChild(NodeRecPtr(points()));
        return NodeTransitPtr(node.get());
    }
    if(auto* material = dynamic_cast<Material*>(container))
    {
        if(auto* textured = dynamic_cast<SimpleTexturedMaterial*>(material))
            textured->setImage(ImageRecPtr(smallImage()));
        // A chunk of its own, for the slots.
        if(auto* chunks = dynamic_cast<ChunkMaterial*>(material))
            chunks->addChunk(PolygonChunkRecPtr(PolygonChunk::create()));
        else if(auto* passes = dynamic_cast<MultiPassMaterial*>(material))
            passes->addMaterial(SimpleMaterialRecPtr(SimpleMaterial::create()));
        return quadWithMaterial(material);
    }
    if(auto* chunk = dynamic_cast<StateChunk*>(container))
        return quadWithMaterial(ChunkMaterialRecPtr(materialWith(chunk)));
    if(auto* shader = dynamic_cast<ShaderProgram*>(container))
    {
        // The shader under test becomes the fragment part; the vertex part is a plain one that
        // completes the program.
        ShaderProgramChunkRecPtr program = ShaderProgramChunk::create();
        ShaderProgramRecPtr      vertex  = ShaderProgram::createVertexShader(false);
        vertex->setProgram(VertexProgram);
        shader->setShaderType(GL_FRAGMENT_SHADER);
        shader->setProgram(FragmentProgram);
        program->addShader(vertex);
        program->addShader(shader);
        ChunkMaterialRecPtr material = ChunkMaterial::create();
        material->addChunk(program);
        return quadWithMaterial(material);
    }
    if(auto* camera = dynamic_cast<Camera*>(container))
    {
        camera->setBeacon(rig.beacon);
        // A decorator passes work on to another camera and needs one; the rig's serves.
        if(auto* decorator = dynamic_cast<CameraDecorator*>(camera))
            decorator->setDecoratee(rig.camera);
        // Drawn through a stage, so the viewport keeps the rig's camera whatever value this one is
        // given.
        return stageOver(nullptr, camera);
    }
    if(auto* background = dynamic_cast<Background*>(container))
    {
        if(auto* gradient = dynamic_cast<GradientBackground*>(background))
        {
            // Two colours at the ends 0 and 1 give the gradient something to blend.
            gradient->addLine(Color3f(1.f, 0.f, 0.f), 0.f);
            gradient->addLine(Color3f(0.f, 0.f, 1.f), 1.f);
        }
        // Changes the shared rig; runCases restores it after the case.
        rig.viewport->setBackground(background);
        return quad();
    }
    if(auto* foreground = dynamic_cast<Foreground*>(container))
    {
        if(auto* statistics = dynamic_cast<SimpleStatisticsForeground*>(foreground))
        {
            // The element id and the format are a pair, so each list gets one entry.
            statistics->editMFElementIDs()->push_back(-1);
            statistics->editMFFormats()->push_back("field bounds");
        }
        // Stays on the shared viewport until runCases clears the foregrounds.
        rig.viewport->addForeground(foreground);
        return quad();
    }
    if(auto* fbo = dynamic_cast<FrameBufferObject*>(container))
    {
        // Complete before the value is set, so a case on the width or the height replaces the 32
        // given here.
        fbo->setSize(32, 32);
        fbo->setColorAttachment(TextureBufferRecPtr(colourBuffer()), 0);
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
        return stageOver(fbo, rig.camera);
    }
    if(auto* buffer = dynamic_cast<RenderBuffer*>(container))
    {
        // The buffer serves as the depth attachment, so it needs a depth format; the colour comes
        // from a texture.
        buffer->setInternalFormat(GL_DEPTH_COMPONENT24);
        return stageOver(FrameBufferObjectRecPtr(targetWith(TextureBufferRecPtr(colourBuffer()), buffer)), rig.camera);
    }
    if(auto* texture = dynamic_cast<TextureBuffer*>(container))
    {
        TextureBufferRecPtr made = colourBuffer();
        // Takes over the texture of a ready buffer, which itself is then no longer needed.
        texture->setTexture(made->getTexture());
        return stageOver(FrameBufferObjectRecPtr(targetWith(texture, nullptr)), rig.camera);
    }
    if(auto* target = dynamic_cast<GBufferStageRenderTarget*>(container))
    {
        GBufferStageRecPtr stage = GBufferStage::create();
        stage->initDefaultShaderProgramWithPath(VYR_SHADER_DIR);
        target->setRenderTargetType(3);
        target->setPixelformat(GL_RGBA32F);
        stage->pushToRenderTargets(target);
        // The stage's own list gets the same format as the target, one entry for its one target.
        stage->editMFPixelFormats()->push_back(GL_RGBA32F);
        NodeRecPtr node = OSGTest::makeNode(stage);
        node->addChild(NodeRecPtr(quad()));
        return NodeTransitPtr(node.get());
    }
    return NodeTransitPtr();
}

// Sizes, picks and draws the scene once, as a viewer does.
void useScene(Rig& rig, Node* root)
{
    // Commits first, so the bounds, the pick and the frame all see the value that was just set.
    commitChanges();
    // Without this, a volume computed earlier could be used again and the new value would not
    // enter the bounds.
    root->invalidateVolume();
    root->updateVolume();
    traverse(root, [](Node* node) {
        if(auto* geo = dynamic_cast<Geometry*>(node->getCore()))
        {
            UInt32 walked = 0;
            // The limit keeps a huge count from running on: a length of 4294967295 would mean
            // billions of triangles, and the walk stops after 4096. Reading a position makes the
            // iterator look up the vertex through the indices.
            for(TriangleIterator it = geo->beginTriangles(); !it.isAtEnd() && walked < 4096; ++it, ++walked)
                (void)it.getPosition(0);
        }
        return ActionBase::Continue;
    });
    // A line along -z at (0.1, 0.1), which passes through the area of the quad.
    rig.pick->setLine(Line(Pnt3f(0.1f, 0.1f, 5.f), Vec3f(0.f, 0.f, -1.f)));
    rig.pick->apply(root);
    rig.viewport->setRoot(root);
    // The new root is a change as well and must be committed before the frame.
    commitChanges();
    rig.window->render(rig.render);
}

// The value a case gives, as a number (NaN for texts and many entries).
double caseValue(const Case& c)
{
    const std::string element = elementName(c.fieldType);
    // The plain double, not brought into the field's range as floatingValue does, since it is only
    // compared with the bound. Value 8 of an MF field, the many entries, has no single number.
    if(kindOf(element) == ValueKind::Floating)
        return c.value < 8 ? FloatingValues[c.value] : std::numeric_limits<double>::quiet_NaN();
    if(kindOf(element) != ValueKind::Integral || c.value >= 4)
        return std::numeric_limits<double>::quiet_NaN();
    // Most unsigned types start with U; the others are listed by name. The element cannot be empty
    // here because its kind is Integral.
    const bool unsignedType = element[0] == 'U' || element == "GLenum" || element == "Vec2u" || element == "Color3ub" ||
                              element == "Color4ub";
    // low stays 0 for the unsigned types. The last branch covers Int32 and the vectors made of it,
    // Vec2i and Vec3i. Compounds need one number only, as all their components are the same.
    double low = 0, high = 0;
    if(element == "Int8")
        low = -128, high = 127;
    else if(element == "UInt8" || element == "Color3ub" || element == "Color4ub")
        high = 255;
    else if(element == "Int16")
        low = -32768, high = 32767;
    else if(element == "UInt16")
        high = 65535;
    else if(element == "UInt32" || element == "GLenum" || element == "Vec2u")
        high = 4294967295.0;
    else if(element == "Int64")
        low = -9.223372036854775808e18, high = 9.223372036854775807e18;
    else if(element == "UInt64")
        high = 1.8446744073709551615e19;
    else
        low = -2147483648.0, high = 2147483647.0;
    switch(c.value)
    {
    case 0:
        return 0;
    case 1:
        // Follows integralValue, where -1 wraps: for UInt16 the field really holds 65535, and that
        // is what gets compared with the bound.
        return unsignedType ? high : -1;
    case 2:
        return low;
    default:
        return high;
    }
}

// The first warning from that position on, cut to 300 characters because a warning may quote a
// text of 1 MiB. Empty when the new pieces contain no line starting with WARNING.
std::string firstPiece(const OSGTest::SceneGraphLogCapture& log, std::size_t from)
{
    for(std::size_t i = from; i < log.pieces().size(); ++i)
        if(log.pieces()[i].rfind("WARNING", 0) == 0)
            return log.pieces()[i].substr(0, 300);
    return std::string();
}

// Whether the pieces from `from` on are all the G-buffer stage's warning about its default program
// with user-defined targets. It comes with every change of the stage's program, and taking the
// default program in place of none is itself such a change, which the next frame's update sees.
bool onlyTheDefaultProgramWarning(const OSGTest::SceneGraphLogCapture& log, std::size_t from)
{
    for(std::size_t i = from; i < log.pieces().size(); ++i)
        if(log.pieces()[i].find("GBufferStage::updateGBufferShader: There are user defined render targets.") ==
           std::string::npos)
            return false;
    // Nothing logged is not this warning: an empty range gives false, so the third frame is drawn
    // only when there was one.
    return from < log.pieces().size();
}

void say(int report, const std::string& line)
{
    const std::string text = line + "\n";
    // One unbuffered write per line, so what was reported stays readable if the process dies in a
    // later case.
    const ssize_t     ok   = ::write(report, text.data(), text.size());
    (void)ok;
}

} // namespace

// Runs the cases from first up to first + count or the end of the list. The return value is 0 even
// when cases fail; the outcome is in the report, where each case writes "begin" and then "ok" or
// "fail" with its number. A "begin" with nothing after it shows in which case the process ended.
int runCases(const std::vector<Case>& cases, std::size_t first, std::size_t count, int report)
{
    Rig rig;
    rig.window = HeadlessWindow::create();
    rig.window->resize(32, 32);
    rig.window->init();
    if(!rig.window->isValid())
    {
        // Reported against the first case of the range, without a "begin", since none was started.
        say(report, "fail " + std::to_string(first) + " no headless OpenGL context");
        return 0;
    }
    rig.placement = Transform::create();
    Matrix m;
    m.setTranslate(0.f, 0.f, 3.f);
    rig.placement->setMatrix(m);
    rig.beacon = OSGTest::makeNode(rig.placement);
    rig.camera = PerspectiveCamera::create();
    rig.camera->setBeacon(rig.beacon);
    // Seen from z = 3 with an opening of 0.8 radians, the plane z = 0 is visible up to 3 *
    // tan(0.4), about 1.27, from the centre, so coordinates from -1 to 1 fit into the picture.
    rig.camera->setFov(0.8f);
    rig.camera->setNear(0.1f);
    rig.camera->setFar(10.f);
    rig.background = SolidBackground::create();
    rig.viewport   = Viewport::create();
    rig.viewport->setCamera(rig.camera);
    rig.viewport->setBackground(rig.background);
    rig.window->addPort(rig.viewport);
    rig.render = RenderAction::create();
    rig.pick   = IntersectAction::create();
    // The context stays current for all cases and is given back after the loop.
    rig.window->activate();

    for(std::size_t i = first; i < first + count && i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        // Written before anything of the case is touched, even before its container is created.
        say(report, "begin " + std::to_string(i));
        // A render action of its own per case: the action keeps the stage data of the stages it
        // drew (programs, targets), which would pile up over the cases.
        rig.render = RenderAction::create();
        // Declared outside the block below, so that container, scene and log are gone before the
        // result is written; a crash while they are released still falls to this case.
        std::string failure;
        {
            // Declared first in the block and so destroyed last, which keeps the capture running
            // while the container and the scene are released.
            OSGTest::SceneGraphLogCapture log(LOG_WARNING);
            FieldContainerType*           type      = FieldContainerFactory::the()->findType(c.type.c_str());
            FieldContainerRecPtr          container = type != nullptr ? type->createContainer() : nullptr;
            NodeRecPtr                    root;
            if(container != nullptr)
                root = sceneFor(container, rig);
            if(root == nullptr)
                failure = "no scene draws the type";
            else
            {
                // The value set as a file sets it (before the container is drawn), then a frame.
                if(!setFieldValue(container, c.field, c.fieldType, c.value))
                    failure = "the value cannot be set through the field's handle";
                else
                {
                    // Pieces logged while the scene was built or the value was set do not count:
                    // the warning has to come from using the value.
                    const std::size_t before = log.pieces().size();
                    useScene(rig, root);
                    const std::size_t afterFirst = log.pieces().size();
                    // Needs a bound that promises a warning in this test. Many entries are left
                    // out, because caseValue has no number for them.
                    if(c.bound != nullptr && c.bound->kind == Kind::Bounded && c.bound->warnsInTest &&
                       c.label != "100000 entries")
                    {
                        const double v = caseValue(c);
                        // Written as a negation so that NaN counts as outside: every comparison
                        // with NaN is false. With a bound from 0 to 1, the values -1, max and NaN
                        // need a warning and 0 does not.
                        if(!(v >= c.bound->low && v <= c.bound->high))
                        {
                            bool named = false;
                            for(std::size_t p = before; p < afterFirst; ++p)
                            {
                                const std::string& piece = log.pieces()[p];
                                // A single piece must hold both, the field in quotes and the
                                // concrete type's name rather than the declaring one's. Spread
                                // over two pieces they do not count.
                                named = named || (piece.find("\"" + c.field + "\"") != std::string::npos &&
                                                  piece.find(c.type) != std::string::npos);
                            }
                            if(!named)
                                failure = "no warning names the " + c.type + " and its field \"" + c.field + "\"";
                        }
                    }
                    // A view left open over the scene: the next frame and pick log nothing new, but
                    // for the G-buffer stage's one warning that follows a change of its program
                    // (its own change to the default program, seen at the second frame); the frame
                    // after that logs nothing.
                    useScene(rig, root);
                    // The checks run only while no failure is set, so the report names the first
                    // thing that went wrong.
                    if(failure.empty() && onlyTheDefaultProgramWarning(log, afterFirst))
                    {
                        const std::size_t afterSecond = log.pieces().size();
                        useScene(rig, root);
                        if(log.pieces().size() != afterSecond)
                            failure = "the third frame warns again: " + firstPiece(log, afterSecond);
                    }
                    else if(failure.empty() && log.pieces().size() != afterFirst)
                        failure = "the next frame warns again: " + firstPiece(log, afterFirst);
                }
            }
            // Back to the rig's own background and no foregrounds.
            rig.viewport->setRoot(nullptr);
            // Cases share the viewport, so what sceneFor put there must not reach the next case.
            rig.viewport->setBackground(rig.background);
            rig.viewport->clearForegrounds();
            commitChanges();
            // An empty frame with this case's render action, drawn while its container still
            // exists. What it logs is not checked.
            rig.window->render(rig.render);
        }
        say(report, (failure.empty() ? "ok " : "fail ") + std::to_string(i) + (failure.empty() ? "" : " " + failure));
    }
    rig.window->deactivate();
    return 0;
}

} // namespace FieldBoundsTest
