// The template of the Printer setup dialog, resource "PRINTERSETUP".
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate printerSetupDialogTemplate;
