#pragma once
// Test helpers: a host kernel over a plug-in folder that holds links to chosen plug-in libraries,
// with the default instances created as the viewer program creates them (and the shared named
// groups).

#include "IFileIO.h"
#include "KernelAPI.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "PluginFactory.h"
#include "TempDir.h"
#include "TestNodes.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

using OSGTest::makeNamedGroup;

class PluginHost
{
public:
    explicit PluginHost(std::initializer_list<const char*> libraries, const std::string& pioCfg = std::string())
    {
        for (const char* library : libraries)
            std::filesystem::create_symlink(library, folder.path() / std::filesystem::path(library).filename());
        if (!pioCfg.empty())
            folder.write("pio.cfg", pioCfg);
        kernel = std::make_unique<KernelAPI>("/app", "/data", folder.str(), false, std::vector<std::string>{},
                                             std::vector<std::string>{});
        kernel->getPluginFactory()->createOneInstanceOfAll();
    }

    std::list<INodeReader*> readers() const { return IFileIO::collectReaders(kernel->getPluginFactory()); }
    std::list<INodeWriter*> writers() const { return IFileIO::collectWriters(kernel->getPluginFactory()); }
    INodeReader* reader() const { return readers().empty() ? nullptr : readers().front(); }
    INodeWriter* writer() const { return writers().empty() ? nullptr : writers().front(); }

    VyrTest::TempDir folder;
    std::unique_ptr<KernelAPI> kernel;
};
