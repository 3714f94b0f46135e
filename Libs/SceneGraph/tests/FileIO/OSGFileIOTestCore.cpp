#include "OSGFileIOTestCore.h"
