// The templates of the Hide/Unhide dialog ("HIDEFIELD"), the Seek dialog ("SEEK") and the Set
// Db Filter dialog ("LOCATE").
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate hideFieldDialog;
extern const DialogTemplate seekDialog;
extern const DialogTemplate locateDialog;
