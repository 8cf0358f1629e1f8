/*
 * Shows one school class's name and school year as the title and subtitle of a scaffold. The
 * constructor and setRoute both end in watchClass, which points the single connection in watch_ at
 * the class in classId_ and then fills the header through showClass. Later changes of the live
 * value run showClass again, which reads the value afresh, so classId_ must be set before
 * watchClass is called.
 */
#include "features/classes/class_placeholder_page.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/date_format.h"
#include "l10n/app_localizations.h"

namespace kladdora {

ClassPlaceholderPage::ClassPlaceholderPage(AppState& state, std::int64_t classId, QWidget* parent)
    : ScreenScaffold(QString(), parent)
    , state_(state)
    , classId_(classId)
{
    setObjectName(QStringLiteral("classPage"));
    watchClass();
}

void ClassPlaceholderPage::setRoute(const RouteMatch& route)
{
    const auto id = route.classId();
    if (!id || *id == classId_)
        return;
    classId_ = *id;
    watchClass();
}

void ClassPlaceholderPage::watchClass()
{
    // Drops the connection to the previous class, whose changes would otherwise keep calling
    // showClass as well.
    QObject::disconnect(watch_);
    watch_
        = connect(state_.data().schoolClass(classId_), &LiveValueBase::changed, this, &ClassPlaceholderPage::showClass);
    showClass();
}

void ClassPlaceholderPage::showClass()
{
    const auto& value = state_.data().schoolClass(classId_)->value();
    if (value.hasError()) {
        setTitle(AppLocalizations::of().errorMessage(value.errorMessage()));
        setSubtitle({});
    } else if (!value.hasData()) {
        setTitle({});
        setSubtitle({});
    } else if (!value.value()) {
        setTitle(QStringLiteral("Diese Klasse existiert nicht mehr."));
        setSubtitle({});
    } else {
        const SchoolClass& schoolClass = *value.value();
        setTitle(schoolClass.name);
        setSubtitle(QStringLiteral("Schuljahr ") + formatSchoolYear(int(schoolClass.startYear)));
    }
}

} // namespace kladdora
