#include "app/QtDialogs.h"
#include "shell/WindowFonts.h"
#include "startup/StartupTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace quillory {
namespace {

// A desktop theme that puts icons on the buttons of boxes, as the ones under X11 do.
class ButtonIconsStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class MessageBoxes : public ::testing::Test {
protected:
    MessageBoxes() : before_(QApplication::style()->name()) {
        QApplication::setStyle(new ButtonIconsStyle);
    }
    ~MessageBoxes() override { QApplication::setStyle(before_); }

private:
    QString before_;
};

void expectDialogFont(const QWidget& widget) {
    const QFontInfo shown(widget.font()), dialogs(dialogFont());
    EXPECT_EQ(shown.family(), dialogs.family());
    EXPECT_EQ(shown.pixelSize(), dialogs.pixelSize());
}

void expectPlainButtons(const QWidget& box, int count) {
    const auto buttons = box.findChildren<QPushButton*>();
    EXPECT_EQ(buttons.size(), count);
    for (const QPushButton* button : buttons)
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
}

// Captions as given, an empty one empty on screen: nothing added by the desktop. The dialogs'
// font, buttons without the theme's icons, and the text where the icon would be when there is
// none.
TEST_F(MessageBoxes, LookLikeTheDialogsWithTheirOwnCaption) {
    struct Case {
        QMessageBox::Icon icon;
        const char* caption;
        QMessageBox::StandardButtons buttons;
        int buttonCount;
        QString title;
    };
    const Case cases[] = {
        {QMessageBox::NoIcon, "", QMessageBox::Ok, 1, " "},
        {QMessageBox::NoIcon, "Invalid Practice", QMessageBox::Yes | QMessageBox::No, 2,
         "Invalid Practice"},
        {QMessageBox::Critical, startup::kTitle, QMessageBox::Ok, 1, startup::kTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto box = makeMessageBox(c.icon, c.caption, "Log Deleted!", c.buttons);
        box->show();
        EXPECT_EQ(box->windowTitle(), c.title);
        expectDialogFont(*box);
        expectPlainButtons(*box, c.buttonCount);
        const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(text, nullptr);
        expectDialogFont(*text);
        const int textLeft =
            text->x() + text->contentsMargins().left() + std::max(text->indent(), 0);
        const int margin = box->layout()->contentsMargins().left();
        if (c.icon == QMessageBox::NoIcon)
            EXPECT_EQ(textLeft, margin);
        else
            EXPECT_GT(textLeft, margin + 16); // after the icon
    }
}

// A box sizes itself as it is shown; it still stands in the middle of the screen, and a short
// text does not make it too narrow for its caption and the title bar's buttons.
TEST_F(MessageBoxes, StandInTheMiddleOfTheScreenWideEnoughForTheirCaption) {
    struct Case {
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"Resend Patient", "Sent A1."},
        {"", "Log Deleted!"},
        {"Invalid Practice",
         "The practice path is either incorrect, or there are files missing.  Select \"Yes\" to "
         "select a different practice or \"No\" to quit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto box = makeMessageBox(QMessageBox::NoIcon, c.caption, c.text, QMessageBox::Ok);
        box->show();
        QApplication::processEvents();
        const QPoint middle = box->screen()->availableGeometry().center();
        const QPoint centre = box->frameGeometry().center();
        EXPECT_LE(std::abs(centre.x() - middle.x()), 2) << centre.x() << " " << middle.x();
        EXPECT_LE(std::abs(centre.y() - middle.y()), 2) << centre.y() << " " << middle.y();
        QFont bold = box->font();
        bold.setBold(true);
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(c.caption) + 60);
    }
}

TEST_F(MessageBoxes, TheInputBoxLooksLikeTheDialogsToo) {
    QtDialogs dialogs;
    QTimer::singleShot(50, [] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Export Path");
        expectDialogFont(*box);
        expectPlainButtons(*box, 2);
        box->setTextValue(QStringLiteral("/srv/export"));
        box->accept();
    });
    std::string text;
    EXPECT_TRUE(dialogs.askText("Export Path", "Please enter the directory", text));
    EXPECT_EQ(text, "/srv/export");
}

} // namespace
} // namespace quillory
