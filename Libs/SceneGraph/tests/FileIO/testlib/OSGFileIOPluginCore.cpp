#include "OSGFileIOPluginCore.h"
