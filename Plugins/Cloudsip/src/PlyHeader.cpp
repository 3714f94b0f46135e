/*
 * Condenses the header of an opened PLY file into flags, names and a vertex count, using the
 * cursor functions of the rply library. scanPlyHeader fills one PlyHeader: it walks the comments
 * for a texture name, then the elements with their properties, and hands vertex properties to a
 * classifier that sets flags as they come, so their order in the file matters. The log function
 * prints the resulting flags and reads nothing from the file.
 */
#include "PlyHeader.h"

#include "Logger.h"

#include <algorithm>
#include <sstream>

namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == n; });
}

// A comment "TextureFile skin.png" gives the name skin.png; words are split at white space and
// compared with case. The flag is set even when no name follows, leaving the name empty, and a
// later such comment replaces an earlier one.
void scanComment(const char* comment, PlyHeader& header)
{
    std::istringstream words(comment ? comment : "");
    std::string first;
    if (!(words >> first) || first != "TextureFile")
        return;
    std::string second;
    words >> second;
    header.textureFileName = second;
    header.flags.hasTextureFile = true;
}

void classifyVertexProperty(const std::string& name, const std::vector<std::string>& standardNames, PlyHeader& header)
{
    // The caller's list decides first: a name missing from it is custom, even one that a branch
    // below would recognise.
    const bool standard = std::find(standardNames.begin(), standardNames.end(), name) != standardNames.end();
    header.vertexProperties.push_back({name, standard});
    PlyHeaderFlags& flags = header.flags;
    if (!standard) {
        flags.hasCustomProperties = true;
    } else if (isOneOf(name, {"x", "y", "z"})) {
        flags.hasPositions = true;
    } else if (isOneOf(name, {"nx", "ny", "nz", "normalx", "normaly", "normalz"})) {
        flags.hasNormals = true;
    } else if (isOneOf(name, {"red", "green", "blue"})) {
        flags.hasColors = true;
        header.hasRgb = true;
    } else if (name == "alpha") {
        // With red, green, blue, alpha in this order the flags end as hasAlpha without hasColors,
        // while hasRgb stays true.
        flags.hasColors = false;
        flags.hasAlpha = true;
    }
}

const char* mark(bool set)
{
    return set ? "[X]" : "[ ]";
}

} // namespace

const std::vector<std::string>& plyStandardPropertyNames()
{
    static const std::vector<std::string> names = {"x",  "y",       "z",   "nx",    "normalx", "ny",   "normaly",
                                                   "nz", "normalz", "red", "green", "blue",    "alpha"};
    return names;
}

PlyHeader scanPlyHeader(p_ply ply, const std::vector<std::string>& standardNames)
{
    PlyHeader header;
    for (const char* comment = ply_get_next_comment(ply, nullptr); comment;
         comment = ply_get_next_comment(ply, comment))
        scanComment(comment, header);

    bool firstVertexElement = true;
    for (p_ply_element element = ply_get_next_element(ply, nullptr); element;
         element = ply_get_next_element(ply, element)) {
        const char* elementName = nullptr;
        long instances = 0;
        ply_get_element_info(element, &elementName, &instances);
        const std::string name = elementName ? elementName : "";
        const bool vertex = name == "vertex";
        const bool face = name == "face";
        // Only the first vertex element gives the count, but the properties of a later one are
        // still classified.
        if (vertex && firstVertexElement) {
            header.vertexCount = instances;
            firstVertexElement = false;
        }
        for (p_ply_property property = ply_get_next_property(element, nullptr); property;
             property = ply_get_next_property(element, property)) {
            const char* propertyName = nullptr;
            ply_get_property_info(property, &propertyName, nullptr, nullptr, nullptr);
            const std::string pname = propertyName ? propertyName : "";
            if (vertex)
                classifyVertexProperty(pname, standardNames, header);
            else if (face) {
                // Set from a property, so a face element that declares none leaves hasFaces false.
                header.flags.hasFaces = true;
                if (pname == "texcoord")
                    header.flags.hasFaceTexCoords = true;
            }
        }
    }
    return header;
}

void logPlyHeaderSummary(const PlyHeaderFlags& flags)
{
    VLOG_INFO << "----------- PLY - Loader -----------";
    VLOG_INFO << "Found Elements after Parsing Header: ";
    VLOG_INFO << "Positions:\t\t" << mark(flags.hasPositions);
    VLOG_INFO << "Normals:\t\t" << mark(flags.hasNormals);
    VLOG_INFO << "Colors:\t\t" << mark(flags.hasColors);
    VLOG_INFO << "Colors w. Alpha:\t" << mark(flags.hasAlpha);
    VLOG_INFO << "Faces:\t\t" << mark(flags.hasFaces);
    VLOG_INFO << "TexCoords:\t\t" << mark(flags.hasFaceTexCoords);
    VLOG_INFO << "Custom Elements:   " << mark(flags.hasCustomProperties);
    VLOG_INFO << "----------- PLY - Loader -----------";
}
