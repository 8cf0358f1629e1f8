// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kladdora {

// The base name of a report file, without extension, from its parts
// ({"Übersicht", "7/8 a"} gives "Übersicht_7-8_a"): the parts joined by one
// blank, each of \ / : * ? " < > | replaced by "-", and every run of
// whitespace by one "_". Other letters, umlauts included, stay.
QString reportFileName(const QStringList& parts);

} // namespace kladdora
