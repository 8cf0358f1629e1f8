// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kladdora {

// The two typefaces of every report, Noto Sans Regular and Bold, read from
// the program's assets ("assets/fonts/NotoSans-Regular.ttf" and
// "…/NotoSans-Bold.ttf") each time a report is made. Text set in `family`
// with normal weight uses the regular face, with bold weight the bold one;
// a PDF embeds the faces it uses.
struct ReportFonts {
    QString family;

    // Reads both assets, regular first, and makes them available for text
    // layout (each face is registered once per process). Throws
    // std::runtime_error naming the asset when one cannot be read or is not
    // a font. May run on any thread.
    static ReportFonts load();
};

} // namespace kladdora
