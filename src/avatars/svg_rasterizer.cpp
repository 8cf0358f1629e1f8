// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/svg_rasterizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <type_traits>

// GLib uses "signals" as a field name; Qt defines it as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <cairo.h>
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")

namespace kladdora::avatars::svg_rasterizer {
namespace {

// librsvg, and through it cairo, GLib and GObject, loaded when the first
// picture is drawn rather than when the program starts: together with their
// own dependencies they are some forty libraries whose loading and
// relocation the start-up would otherwise pay for, and most starts draw no
// avatar before the window appears. The headers only give the types; the
// functions are looked up once, in librsvg and the libraries it pulls in.
class Rsvg {
public:
    // The loaded library, or null when it or one of its functions is missing;
    // then every rendering fails as for an unreadable document.
    static const Rsvg* instance()
    {
        static const Rsvg* const loaded = load();
        return loaded;
    }

    decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&cairo_image_surface_create_for_data) surfaceForData = nullptr;
    decltype(&cairo_surface_flush) surfaceFlush = nullptr;
    decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;

private:
    static const Rsvg* load()
    {
#ifdef _WIN32
        // From beside the program only: under a bare name Windows would
        // look in the current directory too.
        QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("librsvg-2-2.dll")));
#else
        QLibrary library(QStringLiteral("rsvg-2"), 2);
#endif
        if (!library.load())
            return nullptr;
        // Stays loaded for the life of the process: QLibrary unloads only on
        // an explicit unload().
        auto* rsvg = new Rsvg;
        const auto resolve = [&library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            return function != nullptr;
        };
        const bool complete = resolve(rsvg->newFromData, "rsvg_handle_new_from_data")
            && resolve(rsvg->renderDocument, "rsvg_handle_render_document") && resolve(rsvg->errorFree, "g_error_free")
            && resolve(rsvg->objectUnref, "g_object_unref")
            && resolve(rsvg->surfaceForData, "cairo_image_surface_create_for_data")
            && resolve(rsvg->surfaceFlush, "cairo_surface_flush")
            && resolve(rsvg->surfaceDestroy, "cairo_surface_destroy") && resolve(rsvg->create, "cairo_create")
            && resolve(rsvg->destroy, "cairo_destroy");
        if (!complete) {
            delete rsvg;
            return nullptr;
        }
        return rsvg;
    }
};

} // namespace

QImage render(const QByteArray& svgUtf8, QSize size)
{
    if (size.isEmpty() || size.width() > kMaxEdge || size.height() > kMaxEdge || svgUtf8.isEmpty())
        return {};
    const Rsvg* rsvg = Rsvg::instance();
    if (!rsvg)
        return {};

    GError* error = nullptr;
    RsvgHandle* handle = rsvg->newFromData(
        reinterpret_cast<const guint8*>(svgUtf8.constData()), static_cast<gsize>(svgUtf8.size()), &error);
    if (!handle) {
        if (error)
            rsvg->errorFree(error);
        return {};
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        rsvg->objectUnref(handle);
        return {};
    }
    image.fill(Qt::transparent);

    // Cairo's ARGB32 is premultiplied, native-endian 32-bit pixels: the same
    // layout as QImage::Format_ARGB32_Premultiplied, so cairo draws straight
    // into the image's memory.
    cairo_surface_t* surface = rsvg->surfaceForData(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), static_cast<int>(image.bytesPerLine()));
    cairo_t* cr = rsvg->create(surface);
    const RsvgRectangle viewport {0, 0, static_cast<double>(size.width()), static_cast<double>(size.height())};
    const gboolean ok = rsvg->renderDocument(handle, cr, &viewport, &error);
    rsvg->destroy(cr);
    rsvg->surfaceFlush(surface);
    rsvg->surfaceDestroy(surface);
    rsvg->objectUnref(handle);
    if (error)
        rsvg->errorFree(error);
    return ok ? image : QImage();
}

QImage render(const QString& svg, QSize size)
{
    return render(svg.toUtf8(), size);
}

} // namespace kladdora::avatars::svg_rasterizer
