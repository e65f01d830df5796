#pragma once
// The kit module KIV: the program-wide operations and properties of the application kit.
#include "kit/ApplicationInfo.h"
#include "kit/KIVFolders.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
