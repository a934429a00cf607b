// The templates of the Export dialog ("EXPORT") and of its progress window ("EXPORTPROGRESS").
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate exportDialog;
extern const DialogTemplate exportProgressDialog;
