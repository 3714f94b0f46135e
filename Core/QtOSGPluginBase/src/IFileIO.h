#pragma once
// Reader and writer plug-in interfaces, the filter strings by which they announce the files they
// handle, and the builder of file-dialog filters over all of them. The host finds readers and
// writers among its plug-in instances by dynamic_cast, so the interfaces share their type identity
// across libraries (VYR_INTERFACE).
//
// A filter string holds entries separated by ";;", each a description followed by its patterns in
// parentheses, the patterns separated by ";":  "Scene (*.osb);;Text scene (*.osg;*.osgt)".

#include "OSGNode.h"
#include "VyrExport.h"

#include <list>
#include <string>
#include <vector>

class IKernel;
class PluginFactory;

template <class T>
class IReader;
template <class T>
class IWriter;

class VYR_INTERFACE IFileIO
{
public:
    virtual ~IFileIO();
    virtual std::string getFilter() = 0;

    // Whether one of the plug-in's patterns is "*." + suffix (patterns compared lower-cased; pass
    // the suffix lower-cased). Entries without a proper pattern list are logged and skipped.
    static bool matchesFilter(IFileIO* fileIO, const std::string& suffix);

    // The file-dialog filter over every reader (writer) plug-in of the kernel's factory: their
    // entries sorted, then "All Files (*.*)" when withAllFiles, then "All Supported Files (...)"
    // with every pattern when withAllSupported. `selected`, when given, receives the entry the
    // dialog should preselect.
    static std::string createReaderFilter(IKernel* kernel, bool withAllFiles, bool withAllSupported,
                                          std::string* selected = nullptr);
    static std::string createWriterFilter(IKernel* kernel, bool withAllFiles, bool withAllSupported,
                                          std::string* selected = nullptr);

    // Every plug-in instance of the factory that is a reader (writer), in instance order; empty
    // for a null factory.
    static std::list<IReader<OSG::NodeRecPtr>*> collectReaders(const PluginFactory* factory);
    static std::list<IWriter<OSG::NodeRecPtr>*> collectWriters(const PluginFactory* factory);

    // The suffix of a path (after the last dot of the file name, empty without one), lower-cased.
    static std::string fileSuffix(const std::string& path);

    // The first plug-in of the list whose filter matches the suffix, or null.
    template <class FileIO>
    static FileIO* findForSuffix(const std::list<FileIO*>& plugins, const std::string& suffix)
    {
        for (FileIO* plugin : plugins)
            if (matchesFilter(plugin, suffix))
                return plugin;
        return nullptr;
    }

    // The plug-ins of the list whose filter matches the file's suffix (fileSuffix), in list order.
    // Every load path picks its reader from here: the first is the one to ask first.
    template <class FileIO>
    static std::vector<FileIO*> findForFile(const std::list<FileIO*>& plugins, const std::string& path)
    {
        const std::string suffix = fileSuffix(path);
        std::vector<FileIO*> found;
        for (FileIO* plugin : plugins)
            if (matchesFilter(plugin, suffix))
                found.push_back(plugin);
        return found;
    }
};

// A plug-in that reads a file into a T (a node).
template <class T>
class VYR_INTERFACE IReader : public IFileIO
{
public:
    // The root of what the file holds, null when it cannot be read.
    virtual T read(const std::string& path) = 0;
};

// A plug-in that writes a T (a node) into a file.
template <class T>
class VYR_INTERFACE IWriter : public IFileIO
{
public:
    // True when the file was written.
    virtual bool write(const T& node, const std::string& path) = 0;
};

using INodeReader = IReader<OSG::NodeRecPtr>;
using INodeWriter = IWriter<OSG::NodeRecPtr>;
