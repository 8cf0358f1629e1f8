// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/theme.h"

#include <QColor>
#include <QFont>

namespace kladdora::theme {

// The font and colour the style sheet gives a label of `style`, for widgets
// that paint such text themselves (defined in theme.cpp, beside the sheet's
// other helpers).
QFont textFont(TextStyle style);
QColor textColor(TextStyle style);

} // namespace kladdora::theme
