// Test node core with bulk value fields and pointers of every policy (scene-file tests).
#pragma once

#include "OSGFileIOTestCoreBase.h"

namespace OSG
{

class FileIOTestCore : public FileIOTestCoreBase
{
  public:
    typedef FileIOTestCoreBase Inherited;

  protected:
    friend class FieldContainer;
    friend class FileIOTestCoreBase;

    FileIOTestCore() = default;
    FileIOTestCore(const FileIOTestCore& source) : Inherited(source) {}
    ~FileIOTestCore() override = default;
};

} // namespace OSG
