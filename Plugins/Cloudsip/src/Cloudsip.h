#pragma once
// The PLY reader plug-in: reads a PLY point cloud or polygon mesh into one node with one geometry.
// Custom vertex properties can be mapped onto geometry slots in a dialog shown during the read.

#include "IFileIO.h"
#include "Plugin.h"
#include "PlyHeader.h"
#include "PlyPropertyMapping.h"
#include "PlyRecords.h"

#include <functional>
#include <string>
#include <vector>

class LoadPLYDialog;

class Cloudsip : public Plugin, public IReader<OSG::NodeRecPtr>
{
public:
    // Shows the dialog and gives its result code (QDialog::Accepted or Rejected).
    using DialogRunner = std::function<int(LoadPLYDialog&)>;

    Cloudsip(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    ~Cloudsip() override;

    // Area-weighted vertex normals from the faces; a vertex no face touches gets (0, 0, 1).
    virtual void computeNormals(PlyVertexArrays& vertices, const PlyFaceStore& faces);

    std::string getFilter() override;
    // The node "Geometry created by PLY reader", or null (logged) when the file cannot be read.
    OSG::NodeRecPtr read(const std::string& path) override;

    // Replaces the modal exec() of the mapping dialog (tests answer it here).
    void setDialogRunner(DialogRunner runner);

    // What the last read found.
    const PlyHeaderFlags& getFlags() const { return m_flags; }
    const PlyPropertyMapping& getPropertyMapping() const { return m_propertyMapping; }
    const std::string& getTextureFileName() const { return m_textureFileName; }

private:
    OSG::NodeRecPtr readFile(const std::string& path);
    void askForMapping(const PlyHeader& header, const std::string& path);

    std::vector<std::string> m_standardPropertyNames;
    PlyPropertyMapping m_propertyMapping;
    std::string m_textureFileName;
    PlyHeaderFlags m_flags;
    DialogRunner m_dialogRunner;
    // A read runs; the dialog's event loop must not start another.
    bool m_reading = false;
};
