// The program's resources: the main menu TABVIEW, the structure window's menu FSTRUCT, the
// accelerator table MAINMENU, the icon TABVIEW and the dialog templates.
#pragma once

#include "app/platform/resource_types.h"

const ResourceSet& tabviewResources();
