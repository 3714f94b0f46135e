#include "OSGKindsTestChild.h"
