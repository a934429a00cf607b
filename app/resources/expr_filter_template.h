// The template of the Filter by Expression dialog ("EXPRFILTER").
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate exprFilterDialog;
