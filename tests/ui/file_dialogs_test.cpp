#include "testkit/fake_file_dialogs.h"
#include "testkit/qstring_printer.h"
#include "ui/platform/file_dialogs.h"

#include <gtest/gtest.h>

namespace kladdora {
namespace {

TEST(FileDialogs, OneRegistrationForTheProcess)
{
    ASSERT_EQ(fileDialogs(), nullptr);
    {
        testing::FileDialogsScope outer;
        EXPECT_EQ(fileDialogs().get(), &*outer);
        {
            testing::FileDialogsScope inner;
            EXPECT_EQ(fileDialogs().get(), &*inner);
        }
        EXPECT_EQ(fileDialogs().get(), &*outer);
        setFileDialogs(nullptr);
        EXPECT_EQ(fileDialogs(), nullptr);
    }
    EXPECT_EQ(fileDialogs(), nullptr);
    EXPECT_FALSE(fileDialogsUnavailableText().isEmpty());
}

TEST(FileDialogs, TheFakeAnswersInOrderAndThenCancels)
{
    testing::FileDialogsScope dialogs;
    dialogs->answer(QStringLiteral("/tmp/a.png"));
    dialogs->answer(std::nullopt);
    const auto first = fileDialogs()->openFile(
        nullptr, QStringLiteral("Bild wählen"), QStringLiteral("Bilder"), {QStringLiteral("*.png")});
    const auto second = fileDialogs()->saveFile(nullptr, QStringLiteral("Bericht speichern"),
        QStringLiteral("Bericht.pdf"), QStringLiteral("PDF"), {QStringLiteral("*.pdf")});
    const auto third = fileDialogs()->openFile(nullptr, {}, {}, {});
    ASSERT_TRUE(first.isFinished() && second.isFinished() && third.isFinished());
    EXPECT_EQ(first.result(), std::optional(QStringLiteral("/tmp/a.png")));
    EXPECT_EQ(second.result(), std::nullopt);
    EXPECT_EQ(third.result(), std::nullopt);
    ASSERT_EQ(dialogs->requests().size(), 3);
    EXPECT_TRUE(dialogs->requests()[1].save);
    EXPECT_EQ(dialogs->requests()[1].proposedName, QStringLiteral("Bericht.pdf"));
}

TEST(FileDialogs, FilterText)
{
    EXPECT_EQ(fileDialogFilter(QStringLiteral("Bilder"), {"*.png", "*.jpg", "*.jpeg"}),
        QStringLiteral("Bilder (*.png *.jpg *.jpeg)"));
}

} // namespace
} // namespace kladdora
