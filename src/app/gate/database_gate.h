// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace kladdora {

class AppDatabase;
class AsyncView;
class DatabaseSession;

// Follows the state of the database session and shows exactly one view:
// a progress bar while the data is being opened, the error when opening
// failed, the unlock screen while the data is encrypted and locked, or the
// page (made by the page factory) once the data is open. The error and
// unlock views offer the data an import or a restore put aside, so a
// teacher is never stuck there (ReplacedDataOffer).
class DatabaseGate : public QWidget {
    Q_OBJECT
public:
    // Makes the page shown while the data is open. Called again for every
    // new database object the session hands out (after an unlock or after
    // the data files were replaced); the previous page is deleted.
    using PageFactory = std::function<QWidget*()>;

    enum class View { loading, error, locked, page };

    explicit DatabaseGate(DatabaseSession& session, QWidget* parent = nullptr);

    // Replaces the factory; an open page is rebuilt with the new one.
    void setPageFactory(PageFactory factory);

    // Which of the views is shown.
    View view() const { return view_; }

private:
    void follow();
    void showContent(View view, QWidget* widget);
    // Says once that a password change cut short was undone at the start.
    void announceUndonePasswordChange();
    QWidget* makeUnlockScreen();
    QWidget* makeErrorScreen(const QString& text);

    static constexpr int kErrorColumnWidth = 480;
    QWidget* makePage();

    DatabaseSession& session_;
    PageFactory pageFactory_;
    AsyncView* area_ = nullptr;
    View view_ = View::loading;
    // The database object the current page was made for.
    std::weak_ptr<AppDatabase> pageDatabase_;
};

} // namespace kladdora
