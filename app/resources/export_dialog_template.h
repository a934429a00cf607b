// The template of the Export dialog ("EXPORT").
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate exportDialog;
