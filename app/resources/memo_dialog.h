// The template of the memo window ("MEMOVIEW").
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate memoViewDialog;
