// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace kladdora {

// What a page shows instead of a thing that no longer exists (a class, an
// exam, a student): one muted line in the middle of the page. The widget is
// named `name`, its label `name` + "Text".
QWidget* makeGoneNotice(const QString& name, const QString& text, QWidget* parent = nullptr);

} // namespace kladdora
