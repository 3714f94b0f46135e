// Not a plug-in: a library whose loading makes the scene graph's initialisation fail (it adds an
// init function that reports failure), so the tests can see a program start up all the same.

#include "OSGInit.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    OSG::addPostFactoryInitFunction([] { return false; });
    return true;
}();

} // namespace
