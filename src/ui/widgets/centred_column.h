// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QVBoxLayout;
class QWidget;

namespace kladdora {

// Lays `screen` out as one column of fixed `width` in its middle, both ways,
// with `margin` around, and answers the column's layout (24 px between its
// items) for the caller to fill. The column sits between stretches rather
// than being aligned, so wrapped texts in it take the height their lines
// need.
QVBoxLayout* addCentredColumn(QWidget* screen, int width, int margin);

} // namespace kladdora
