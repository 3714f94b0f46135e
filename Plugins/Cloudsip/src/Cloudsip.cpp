/*
 * Turns a PLY file into a scene node that carries one geometry. read() refuses overlapping calls
 * and turns exceptions into a logged null result, while readFile() does the work: header, mapping
 * of custom properties, body, removal of bad faces, missing positions and normals, then the
 * geometry. Flags, mapping and texture name are members that every readFile() resets, so two reads
 * must not overlap. The steps depend on their order, since normals need final positions and the
 * builder reads the flags as the earlier steps left them.
 */
#include "Cloudsip.h"

#include "LoadPLYDialog.h"
#include "Logger.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "PlyBodyReader.h"
#include "PlyGeometryBuilder.h"
#include "PlyParser.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>

namespace {

// The parser's own messages go to the log.
void logParserError(p_ply, const char* message)
{
    // Streaming a null character pointer is undefined, so a missing message becomes empty text.
    VLOG_ERROR << "PLY: " << (message ? message : "");
}

// Closes the parser's handle on every way out of readFile(), exceptions included. unique_ptr skips
// the call for null, so a failed ply_open() needs no special case.
struct PlyCloser
{
    void operator()(t_ply_* ply) const { ply_close(ply); }
};
using PlyHandle = std::unique_ptr<t_ply_, PlyCloser>;

// One entry for the slot is enough; which component it fills is not looked at.
bool mapsPositions(const PlyPropertyMapping& mapping)
{
    return std::any_of(mapping.begin(), mapping.end(),
                       [](const PlyMappingEntry& entry) { return entry.slot == "PositionsIndex"; });
}

// Shared failure exit: the caller logs a more specific reason first, if it has one, and returns
// this null.
OSG::NodeRecPtr cannotLoad(const std::string& path)
{
    VLOG_ERROR << "Cannot load file '" << path << "'";
    return nullptr;
}

} // namespace

Cloudsip::Cloudsip(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
    : Plugin(registration, kernel, info)
    , m_standardPropertyNames(plyStandardPropertyNames())
    , m_dialogRunner([](LoadPLYDialog& dialog) { return dialog.exec(); })
{}

Cloudsip::~Cloudsip() = default;

std::string Cloudsip::getFilter()
{
    return "Polygon File Format (*.ply)";
}

// The runner receives the filled dialog and returns a QDialog result code, so a program can answer
// the mapping question without a user.
void Cloudsip::setDialogRunner(DialogRunner runner)
{
    m_dialogRunner = std::move(runner);
}

OSG::NodeRecPtr Cloudsip::read(const std::string& path)
{
    // The default runner's exec() runs an event loop, from which read() can be called again while
    // the outer call still uses the members.
    if (m_reading) {
        VLOG_ERROR << "A PLY file is being read; '" << path << "' has to wait until it is done.";
        return cannotLoad(path);
    }
    // Clears the flag on every way out; otherwise one failed read would block all later ones. It
    // is created after the test above, so a refused call does not clear the flag of the read in
    // progress.
    struct Reading
    {
        bool& flag;
        explicit Reading(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~Reading() { flag = false; }
    } reading(m_reading);
    // bad_alloc derives from std::exception, so its handler has to stand before the general one to
    // be reached.
    try {
        return readFile(path);
    } catch (const std::bad_alloc&) {
        VLOG_ERROR << "Not enough memory to read '" << path << "'.";
    } catch (const std::exception& e) {
        VLOG_ERROR << "Reading '" << path << "' failed: " << e.what();
    } catch (...) {
        VLOG_ERROR << "Reading '" << path << "' failed.";
    }
    return cannotLoad(path);
}

OSG::NodeRecPtr Cloudsip::readFile(const std::string& path)
{
    // With an error_code, absolute() reports failure through an empty path instead of a
    // filesystem_error.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
    m_flags = PlyHeaderFlags();
    m_propertyMapping.clear();
    m_textureFileName.clear();

    PlyHandle ply(ply_open(path.c_str(), logParserError, 0, nullptr));
    if (!ply || !ply_read_header(ply.get()))
        return cannotLoad(path);

    const PlyHeader header = scanPlyHeader(ply.get(), m_standardPropertyNames);
    m_flags = header.flags;
    m_textureFileName = header.textureFileName;
    if (m_flags.hasCustomProperties)
        askForMapping(header, path);
    logPlyHeaderSummary(m_flags);
    // Without x, y and z the positions may still come from custom properties the user mapped.
    if (!m_flags.hasPositions && !mapsPositions(m_propertyMapping)) {
        VLOG_ERROR << "The vertices of '" << path << "' have no position (no property x, y or z).";
        return cannotLoad(path);
    }

    PlyParseRecords records;
    PlyBodyReader body(ply.get(), header, m_propertyMapping, records);
    VLOG_INFO << "Found Elements:"
              << "[Vertices: " << records.vertexCount << " | Faces: " << records.faceCount << "]";
    if (!body.read()) {
        if (records.outOfMemory)
            VLOG_ERROR << "Not enough memory to read '" << path << "'.";
        return cannotLoad(path);
    }
    // The contents are now in records. The body reader was built on this raw handle and must not
    // read again.
    ply.reset();

    // Has to run before computeNormals(), which indexes the positions without a bounds check. With
    // 4 vertices the valid indices are 0 to 3, so a face naming 4 is dropped.
    const std::size_t dropped = records.faces.dropFacesBeyond(records.vertices.size());
    if (dropped != 0)
        VLOG_WARN << dropped << " face(s) of '" << path << "' name vertices beyond the " << records.vertexCount
                  << " vertices; they are left out.";
    // Comes before the normals because they are computed from these positions.
    if (!m_flags.hasPositions)
        copyPlyMappedPositions(records.vertices, m_propertyMapping, records.customValues);
    // Normals from the file were made unit length as they were read.
    if (!m_flags.hasNormals && m_flags.hasFaces) {
        computeNormals(records.vertices, records.faces);
        // The builder below receives these flags, so the computed normals have to be announced
        // here.
        m_flags.hasNormals = true;
    }

    OSG::GeometryRecPtr geometry =
        buildPlyGeometry({records.vertices, records.faces, m_flags, header.hasRgb, m_textureFileName, folder});
    if (!m_propertyMapping.empty())
        applyPlyPropertyMapping(geometry, m_propertyMapping, records.customValues, records.vertices.size());

    OSG::NodeRecPtr node = OSG::Node::create();
    if (!node || !geometry)
        return cannotLoad(path);
    OSG::setName(node, "Geometry created by PLY reader");
    OSG::setName(geometry, "Geometry consists of " + std::to_string(records.vertexCount) + " points and "
                               + std::to_string(records.faceCount) + " faces");
    node->setCore(geometry);
    return node;
}

// Leaves the mapping empty, as readFile() cleared it, when no dialog can be shown or it is not
// accepted. Reading then goes on with the standard properties alone.
void Cloudsip::askForMapping(const PlyHeader& header, const std::string& path)
{
    // A dialog needs the widget application; without one (a program without a GUI) the custom
    // properties are not read.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        VLOG_WARN << "No dialog can be shown to map the custom properties; they are not read.";
        return;
    }
    // Nor are they when there are more than the dialog can offer.
    if (header.vertexProperties.size() > LoadPLYDialog::MaxProperties) {
        VLOG_WARN << "'" << path << "' declares " << header.vertexProperties.size()
                  << " vertex properties, more than the mapping dialog can show (" << LoadPLYDialog::MaxProperties
                  << "); its custom properties are not read.";
        return;
    }
    LoadPLYDialog dialog;
    dialog.reset();
    for (const PlyVertexPropertyName& property : header.vertexProperties) {
        if (property.standard)
            dialog.addStandardProperty(property.name);
        else
            dialog.addCustomProperty(property.name);
    }
    if (m_dialogRunner && m_dialogRunner(dialog) == QDialog::Accepted)
        m_propertyMapping = dialog.getPropertyMapping();
}

// Adds each face's cross product to all of its vertices and then scales the sums to unit length,
// so a vertex shared by several faces gets a blend of their directions. Faces passed to add() need
// at least three indices, each below the number of positions.
void Cloudsip::computeNormals(PlyVertexArrays& vertices, const PlyFaceStore& faces)
{
    VLOG_INFO << "\nComputing normals for PLY model...";
    const std::size_t count = vertices.size();
    const std::vector<OSG::Pnt3f>& positions = vertices.positions;
    std::vector<OSG::Vec3f>& normals = vertices.normals;
    normals.assign(count, OSG::Vec3f(0.0f, 0.0f, 0.0f));
    // Component by component: the vectors are not built whole, which keeps their parts in registers.
    auto add = [&](const std::uint32_t* indices, std::uint32_t indexCount) {
        const OSG::Pnt3f& v0 = positions[indices[0]];
        const OSG::Pnt3f& v1 = positions[indices[1]];
        // The last vertex, not the third: a quad 0, 1, 2, 3 is measured at the corner between the
        // edges 0-1 and 0-3, and vertex 2 has no say in the direction.
        const OSG::Pnt3f& v2 = positions[indices[indexCount - 1]];
        // For (0,0,0), (2,0,0) and (0,3,0) the edges are (2,0,0) and (0,3,0) and the product is
        // (0,0,6), twice the triangle's area of 3.
        const float a0 = v1[0] - v0[0], a1 = v1[1] - v0[1], a2 = v1[2] - v0[2];
        const float b0 = v2[0] - v0[0], b1 = v2[1] - v0[1], b2 = v2[2] - v0[2];
        // a x b, not normalised: larger faces weigh more.
        const float n0 = a1 * b2 - a2 * b1, n1 = a2 * b0 - a0 * b2, n2 = a0 * b1 - a1 * b0;
        for (std::uint32_t k = 0; k < indexCount; ++k) {
            OSG::Vec3f& n = normals[indices[k]];
            n[0] += n0;
            n[1] += n1;
            n[2] += n2;
        }
    };
    if (faces.uniformIndexCount() == 3) {
        // A triangle mesh, none dropped: its indices in threes.
        const std::uint32_t* indices = faces.indices();
        for (std::size_t f = 0; f < faces.size(); ++f, indices += 3)
            add(indices, 3);
    } else {
        faces.forEach([&](const PlyFace& face, const std::uint32_t* indices, const float*) {
            // Points, lines and faces naming missing vertices have no normal.
            if (!face.dropped && face.indexCount >= 3)
                add(indices, face.indexCount);
        });
    }
    std::size_t zero = 0;
    for (OSG::Vec3f& n : normals) {
        const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // Reached by vertices that no face uses, by faces without area and by directions that
        // cancel out. Dividing by this length would give NaN.
        if (squared == 0.0f) {
            n = OSG::Vec3f(0.0f, 0.0f, 1.0f);
            ++zero;
        } else {
            n /= std::sqrt(squared);
        }
    }
    VLOG_INFO << count - zero << " normal(s) computed";
    if (zero != 0)
        VLOG_INFO << zero << " normal(s) with length 0; using (0,0,1) as default";
}
