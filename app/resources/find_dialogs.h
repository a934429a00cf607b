// The templates of the Find dialog ("FIND") and the Go to Record dialog ("GOTORECORD").
#pragma once

#include "app/platform/resource_types.h"

extern const DialogTemplate findDialog;
extern const DialogTemplate gotoRecordDialog;
