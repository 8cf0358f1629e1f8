// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gate/replaced_data_offer.h"

#include "data/session/database_session.h"
#include "domain/date_format.h"
#include "ui/framework/when_done.h"
#include "ui/shared/data_replacement.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

// Reads the list of set-aside data and turns each entry that has a database into a row with a
// restore button. The widget hides itself at construction, and the result of the read decides in
// show() whether it appears. A click passes the row's set to replaceDataChecked, which reports
// back through setBusy() so that the bar and the buttons follow the replacement.
ReplacedDataOffer::ReplacedDataOffer(DatabaseSession& session, QWidget* parent)
    : QWidget(parent)
    , session_(session)
{
    setObjectName(QStringLiteral("replacedDataOffer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Vorherige Daten wiederherstellen"), this);
    title->setObjectName(QStringLiteral("replacedOfferTitle"));
    theme::setTextStyle(title, theme::TextStyle::heading);
    layout->addWidget(title);
    auto* text = new QLabel(
        QStringLiteral("Diese Daten wurden beim Import einer Sicherung oder beim Wiederherstellen beiseitegelegt."),
        this);
    text->setWordWrap(true);
    theme::setTextStyle(text, theme::TextStyle::muted);
    layout->addWidget(text);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    layout->addLayout(rows_);
    busyBar_ = new QProgressBar(this);
    busyBar_->setObjectName(QStringLiteral("replacedOfferBusy"));
    // Minimum and maximum both 0 make Qt draw a moving bar without a percentage; setBusy() is only
    // told on or off, not an amount.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setAccessibleName(QStringLiteral("Daten werden geprüft"));
    busyBar_->hide();
    layout->addWidget(busyBar_);
    // An explicit hide keeps the widget hidden even when its parent is shown, so the heading does
    // not stand there without rows while the read is running.
    hide();

    whenDone(this, readReplacedData(session_.paths()), [this](const QList<ReplacedDataSet>& sets) { show(sets); });
}

// Rows are appended and old ones are not removed, so this expects a single call per widget. The
// name hides QWidget::show() inside this class, hence setVisible() at the end.
void ReplacedDataOffer::show(const QList<ReplacedDataSet>& sets)
{
    int shown = 0;
    for (const ReplacedDataSet& set : sets) {
        if (!set.hasDatabase)
            continue;
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("replacedOfferRow"));
        const QString when = set.time.isValid() ? formatDateTime(set.time) : QStringLiteral("Unbekannte Zeit");
        // An encrypted set reads "<time> · verschlüsselt", any other just the time.
        QStringList parts {when};
        if (set.encrypted)
            parts << QStringLiteral("verschlüsselt");
        auto* text = new QLabel(parts.join(QStringLiteral(" · ")), row);
        text->setObjectName(QStringLiteral("replacedOfferText"));
        text->setTextFormat(Qt::PlainText);
        auto* button = makeButton(
            QStringLiteral("Wiederherstellen"), theme::ButtonKind::outlined, icons::restore(theme::color::text));
        button->setParent(row);
        button->setObjectName(QStringLiteral("restoreOfferedButton"));
        // The visible caption is the same in each row; the time tells the buttons apart for a
        // screen reader.
        button->setAccessibleName(QStringLiteral("Daten vom %1 wiederherstellen").arg(when));
        // The busy callback is handed away and may run after the gate has deleted the view holding
        // this widget. The QPointer is null by then and the report is dropped. The set is captured
        // by value because the list is only borrowed during show().
        QPointer<ReplacedDataOffer> self(this);
        connect(button, &QPushButton::clicked, this, [this, self, set] {
            replaceDataChecked(this, session_, incomingFromReplacedSet(set), {}, [self](bool busy) {
                if (self)
                    self->setBusy(busy);
            });
        });
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text, 1);
        layout->addWidget(button);
        rows_->addWidget(row);
        ++shown;
    }
    setVisible(shown > 0);
}

void ReplacedDataOffer::setBusy(bool busy)
{
    busyBar_->setVisible(busy);
    // The search is recursive, so it reaches the buttons inside the row widgets; locking them
    // together prevents a second restore from being started by a click meanwhile.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setEnabled(!busy);
}

} // namespace kladdora
