#include "OSGTestAttachment.h"
