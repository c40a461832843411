/*
 * Tests TrayMenu and the trayMenu drawing constants by rendering the menus offscreen and sampling
 * pixels: the black band with the name on the left, where a highlighted row starts, the bulb on
 * the checked logging switch, the fixed widths of Exit and View, the order of the items, and where
 * the band's text starts.
 */
#include "app/TrayMenu.h"
#include "app/TrayMenuPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <optional>

namespace quillory {
namespace {

// Polishes the menu and sizes it to its hint before grabbing, so the image has the geometry and
// style a user sees when it opens.
QImage render(QMenu& menu) {
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    return menu.grab().toImage();
}

// The centre row of an action, a y that falls inside its highlight.
int rowOf(QMenu& menu, QAction* action) {
    return menu.actionGeometry(action).center().y();
}

TEST(TrayMenu, BandNameAndHighlightAreDrawnWhereTheyBelong) {
    TrayMenu tray;
    QMenu& menu = tray.menu();
    menu.setActiveAction(tray.setup);
    const QImage image = render(menu);
    const QColor highlight = menu.palette().color(QPalette::Highlight);

    // The band: black, 18 wide, with white text somewhere inside it.
    int white = 0;
    // Counts bright pixels inside the band, clamped to the image's height if the menu is shorter
    // than kBandHeight; more than 20 means the name was drawn.
    for (int y = 0; y < std::min(image.height(), trayMenu::kBandHeight); ++y)
        for (int x = 0; x < trayMenu::kBandWidth; ++x)
            white += qGray(image.pixel(x, y)) > 200;
    EXPECT_GT(white, 20) << "no name in the band";
    // Pixel (2, 1) lies inside the band; x = kBandWidth is the first column past it and must not
    // be black.
    EXPECT_EQ(QColor(image.pixel(2, 1)), QColor(Qt::black));
    EXPECT_NE(QColor(image.pixel(trayMenu::kBandWidth, 1)), QColor(Qt::black));

    // The highlighted item is filled from x = 20, not before.
    const int y = rowOf(menu, tray.setup);
    // The highlight starts exactly at kTopLevelLeft; About is not active, so its row stays
    // unfilled.
    EXPECT_EQ(QColor(image.pixel(trayMenu::kTopLevelLeft, y)), highlight);
    EXPECT_NE(QColor(image.pixel(trayMenu::kTopLevelLeft - 1, y)), highlight);
    EXPECT_NE(QColor(image.pixel(trayMenu::kTopLevelLeft, rowOf(menu, tray.about))), highlight);

    // Exit's row spans the full width of the menu, which is at least kExitWidth.
    EXPECT_GE(menu.width(), trayMenu::kExitWidth);
    EXPECT_EQ(menu.actionGeometry(tray.exit).width(), menu.width());
}

TEST(TrayMenu, SubmenuShowsTheLitBulbOnTheActiveSwitch) {
    TrayMenu tray;
    QMenu& sub = tray.loggingMenu();
    // Renders again on each call, since setChecked changes the picture; the sample is 8 right and
    // 6 down from a 2-pixel inset at the row's top, and lit means strong red with little blue.
    const auto bulbIsLit = [&](QAction* action) {
        const QImage image = render(sub);
        const int top = sub.actionGeometry(action).top();
        // The lit bulb is yellow at its centre.
        const QColor centre(image.pixel(2 + 8, top + 2 + 6));
        return centre.red() > 200 && centre.blue() < 100;
    };
    // The first argument checks On and the second checks Off; each call must move the lit bulb to
    // the matching switch.
    tray.setChecked(false, true);
    EXPECT_FALSE(bulbIsLit(tray.loggingOn));
    EXPECT_TRUE(bulbIsLit(tray.loggingOff));
    tray.setChecked(true, false);
    EXPECT_TRUE(bulbIsLit(tray.loggingOn));
    EXPECT_FALSE(bulbIsLit(tray.loggingOff));
    EXPECT_GE(sub.width(), trayMenu::kViewWidth);

    sub.setActiveAction(tray.deleteLog);
    const QImage image = render(sub);
    const int y = sub.actionGeometry(tray.deleteLog).center().y();
    const QColor highlight = sub.palette().color(QPalette::Highlight);
    // In the submenu the highlight starts at kSubmenuLeft, and column 0 is left unfilled.
    EXPECT_EQ(QColor(image.pixel(trayMenu::kSubmenuLeft, y)), highlight);
    EXPECT_NE(QColor(image.pixel(0, y)), highlight);
}

// A menu is as wide as its widest item, so each case leaves one item alone in its menu.
TEST(TrayMenu, ExitAndViewAreMeasuredByWhatTheyAreNotByTheirCaptions) {
    struct Case {
        // A member pointer lets one loop pick an item from either menu.
        QAction* TrayMenu::*item;
        bool inLogging;
        const char* caption;
        std::optional<int> width; // none: the style's own measure
    };
    const Case cases[] = {
        {&TrayMenu::exit, false, "Quit", trayMenu::kExitWidth},
        {&TrayMenu::viewLog, true, "Show", trayMenu::kViewWidth},
        {&TrayMenu::about, false, "Exit", std::nullopt},
        {&TrayMenu::deleteLog, true, "View", std::nullopt},
    };
    for (const Case& c : cases) {
        TrayMenu tray;
        QMenu& menu = c.inLogging ? tray.loggingMenu() : tray.menu();
        QAction* shown = tray.*c.item;
        // Hiding every other action makes the menu's width that of the chosen item alone.
        for (QAction* action : menu.actions())
            action->setVisible(action == shown);
        // Exit renamed "Quit" and View renamed "Show" keep their fixed widths, while About renamed
        // "Exit" and Delete renamed "View" get the style's measure, so the fixed width follows the
        // action, not its caption.
        shown->setText(c.caption);
        const int width = render(menu).width();
        if (c.width) {
            EXPECT_EQ(width, *c.width) << c.caption;
        } else {
            EXPECT_NE(width, trayMenu::kExitWidth) << c.caption;
            EXPECT_NE(width, trayMenu::kViewWidth) << c.caption;
        }
    }
}

// Separators appear as "-" so the order check covers them too.
QStringList captions(const QMenu& menu) {
    QStringList list;
    for (const QAction* action : menu.actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// Resend has an item of its own after Ins Export; the Logging submenu holds the four switches
// and commands of the log only.
TEST(TrayMenu, ItemsInTheirOrder) {
    TrayMenu tray;
    EXPECT_EQ(captions(tray.menu()), QStringList({"About", "-", "Setup", "Logging", "Ins Export",
                                                  "Resend Patient...", "-", "Exit"}));
    EXPECT_EQ(captions(tray.loggingMenu()), QStringList({"On", "Off", "Delete", "View"}));
    // Index 3 is Logging; its submenu must be the same object as loggingMenu().
    EXPECT_EQ(tray.menu().actions()[3]->menu(), &tray.loggingMenu());
    EXPECT_EQ(tray.resendPatient, tray.menu().actions()[5]);
    EXPECT_EQ(tray.insuranceExport, tray.menu().actions()[4]);
    EXPECT_EQ(tray.exit, tray.menu().actions().back());
    EXPECT_EQ(tray.viewLog, tray.loggingMenu().actions().back());
    EXPECT_TRUE(tray.loggingOn->isCheckable());
    EXPECT_TRUE(tray.loggingOff->isCheckable());
}

TEST(TrayMenu, NameIsCentredOnTheMenuHeight) {
    // Integer division: for 121 the gap of 71 halves to 35, plus 50 is 85 again; for 40 the gap of
    // -10 halves to -5.
    EXPECT_EQ(trayMenu::bandTextStart(120, 50), 85); // (120 - 50) / 2 + 50
    EXPECT_EQ(trayMenu::bandTextStart(121, 50), 85);
    EXPECT_EQ(trayMenu::bandTextStart(40, 50), 45); // -5 drops toward zero
}

} // namespace
} // namespace quillory
