// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/icon_tip.h"

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QPushButton>

namespace kladdora {

namespace {

// The icons of the buttons, one of each kind for the whole application: a
// shared icon draws its pixmap once, not once per button (the subjects tab
// shows a couple of hundred). Owned by the application, so the pixmaps go
// before it does.
class SharedIcons : public QObject {
public:
    using Draw = QIcon (*)(const QColor& color);

    static QIcon icon(Draw draw)
    {
        static QPointer<SharedIcons> shared;
        if (!shared)
            shared = new SharedIcons(QCoreApplication::instance());
        const auto key = reinterpret_cast<quintptr>(draw);
        auto found = shared->icons_.constFind(key);
        if (found == shared->icons_.cend())
            found = shared->icons_.insert(key, draw(theme::color::text));
        return *found;
    }

private:
    using QObject::QObject;

    QHash<quintptr, QIcon> icons_;
};

} // namespace

QPushButton* makeIconTip(
    QWidget* parent, QIcon (*draw)(const QColor& color), const QString& text, const char* objectName)
{
    QPushButton* button = makeIconButton(SharedIcons::icon(draw), text);
    button->setParent(parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace kladdora
