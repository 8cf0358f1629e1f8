// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled against the ui layer only, this file must not compile: a header of
// a feature lies above the ui layer and is not on its include path.
#include "features/classes/class_screen.h"
