// The templates of the Open Index and Close Index dialogs, resources "INDEXOPEN" and
// "INDEXCLOSE".
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate indexOpenDialog;
extern const DialogTemplate indexCloseDialog;
