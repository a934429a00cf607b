// The template of the Open dialog, resource "FILEOPEN".
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate fileOpenDialog;
