// A node core that lives in a library loaded at run time (scene-file tests).
#pragma once

#include "OSGFileIOPluginCoreBase.h"

namespace OSG
{

class FileIOPluginCore : public FileIOPluginCoreBase
{
  public:
    typedef FileIOPluginCoreBase Inherited;

  protected:
    friend class FieldContainer;
    friend class FileIOPluginCoreBase;

    FileIOPluginCore() = default;
    FileIOPluginCore(const FileIOPluginCore& source) : Inherited(source) {}
    ~FileIOPluginCore() override = default;
};

} // namespace OSG
