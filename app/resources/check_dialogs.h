// The templates of the Check File window ("CHECKFILE") and of its Save dialog ("CHECKSAVE").
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate checkFileDialog;
extern const DialogTemplate checkSaveDialog;
