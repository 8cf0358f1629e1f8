// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QObject;
class QTranslator;

namespace kladdora {

// Makes the process speak German: the default locale (numbers, dates) and
// the toolkit's own texts (file, print and colour dialogs, context menus of
// text fields, standard dialog buttons). The toolkit's catalogue is built
// into the program, so this does not depend on what the machine has
// installed; the machine's copy is only a fallback for a build made without
// it. The installed translator belongs to `owner` and is removed with it.
// Answers the translator, or null when no catalogue could be loaded.
QTranslator* installGermanLanguage(QObject* owner);

} // namespace kladdora
