// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/svg_rasterizer.h"

// GLib uses "signals" as a field name; Qt defines it as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <cairo.h>
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")

namespace kladdora::avatars::svg_rasterizer {

QImage render(const QByteArray& svgUtf8, QSize size)
{
    if (size.isEmpty() || size.width() > kMaxEdge || size.height() > kMaxEdge || svgUtf8.isEmpty())
        return {};

    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(svgUtf8.constData()), static_cast<gsize>(svgUtf8.size()), &error);
    if (!handle) {
        if (error)
            g_error_free(error);
        return {};
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        g_object_unref(handle);
        return {};
    }
    image.fill(Qt::transparent);

    // Cairo's ARGB32 is premultiplied, native-endian 32-bit pixels: the same
    // layout as QImage::Format_ARGB32_Premultiplied, so cairo draws straight
    // into the image's memory.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), static_cast<int>(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport {0, 0, static_cast<double>(size.width()), static_cast<double>(size.height())};
    const gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    if (error)
        g_error_free(error);
    return ok ? image : QImage();
}

QImage render(const QString& svg, QSize size)
{
    return render(svg.toUtf8(), size);
}

} // namespace kladdora::avatars::svg_rasterizer
