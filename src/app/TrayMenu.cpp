/*
 * Builds the tray icon's popup menu and its Logging submenu from trayMenu's entry lists, then
 * gives both a drawn look. Each action carries its Item in a dynamic property, and each menu
 * carries its level. One proxy style, shared by both menus, reads these tags to paint items
 * through TrayMenuPainter, to fix the widths of some items and to remove the panel margins. The
 * top-level menu also paints the side band after its normal paint. TrayMenu owns the style, so the
 * menus must be destroyed before it.
 */
#include "app/TrayMenu.h"

#include "app/TrayMenuPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace quillory {

namespace {

constexpr const char* kLevel = "quilloryMenuLevel"; // 0 top level, 1 the Logging submenu
constexpr const char* kItem = "quilloryMenuItem";   // the action's trayMenu::Item

// Tags the action with its item, so the style can choose a width by role instead of by caption.
QAction* addItem(QMenu& menu, const QString& caption, trayMenu::Item item) {
    QAction* action = menu.addAction(caption);
    action->setProperty(kItem, static_cast<int>(item));
    return action;
}

// The action an item's style option stands for, if it is one of the tray menu's items.
std::optional<trayMenu::Item> itemOf(const QStyleOption& option) {
    // Only DrawnMenu::initStyleOption sets styleObject, and only for tagged actions, so any other
    // option yields nullopt.
    const auto* action = qobject_cast<const QAction*>(option.styleObject);
    if (!action || !action->property(kItem).isValid())
        return std::nullopt;
    return static_cast<trayMenu::Item>(action->property(kItem).toInt());
}

QString captionOf(const QStyleOptionMenuItem& item) {
    // Keeps the text before a tab and drops every '&' mnemonic marker; for example "&Exit\tCtrl+Q"
    // becomes "Exit".
    return item.text.section('\t', 0, 0).remove('&');
}

trayMenu::Colours coloursOf(const QStyleOption& option) {
    const QPalette& p = option.palette;
    // A disabled item takes its text colour from the Disabled group; the highlight colours do not
    // change.
    const bool enabled = option.state & QStyle::State_Enabled;
    return {p.color(QPalette::Window), p.color(QPalette::Highlight),
            enabled ? p.color(QPalette::WindowText)
                    : p.color(QPalette::Disabled, QPalette::WindowText),
            p.color(QPalette::HighlightedText)};
}

// Draws the items the way the tray menu always looked; separators keep the usual look.
class TrayMenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Any other element, any widget without a level tag, and any separator are left to the
        // base style.
        if (element != CE_MenuItem || !item || !widget || !widget->property(kLevel).isValid() ||
            item->menuItemType == QStyleOptionMenuItem::Separator) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool selected = option->state & State_Selected;
        const trayMenu::Colours colours = coloursOf(*option);
        // Level 0 is the top-level menu; every other level is painted as a submenu row.
        if (widget->property(kLevel).toInt() == 0) {
            trayMenu::paintTopLevelItem(*painter, option->rect, captionOf(*item), selected,
                                        colours);
            // The painter only fills the row and writes the caption, so the Logging row's arrow is
            // added here.
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
                drawSubmenuArrow(*option, painter, widget);
            return;
        }
        // Checkable rows get a lit or unlit bulb; the constructor makes only On and Off checkable.
        // Every other row passes null and shows no picture.
        QPixmap bulb;
        if (item->checkType != QStyleOptionMenuItem::NotCheckable)
            bulb = trayMenu::picture(item->checked ? trayMenu::kLitBulb : trayMenu::kUnlitBulb);
        trayMenu::paintSubmenuItem(*painter, option->rect, captionOf(*item), selected,
                                   bulb.isNull() ? nullptr : &bulb, colours);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item || !widget || !widget->property(kLevel).isValid())
            return result;
        // Only Exit and View have a fixed width (see itemWidth); every other item keeps the base
        // style's measure.
        if (const std::optional<trayMenu::Item> which = itemOf(*option))
            if (const std::optional<int> width = trayMenu::itemWidth(*which))
                result.setWidth(*width);
        return result;
    }

    // Items start at the menu's left edge, as the band and the x = 20 fill expect.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (widget && widget->property(kLevel).isValid() &&
            (metric == PM_MenuPanelWidth || metric == PM_MenuHMargin || metric == PM_MenuVMargin))
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    void drawSubmenuArrow(const QStyleOption& option, QPainter* painter,
                          const QWidget* widget) const {
        // Worked example: a row 20 pixels high with top 0 and right edge 99 gives size 10 and an
        // arrow rect of (87, 5, 10, 10).
        QStyleOption arrow = option;
        const int size = option.rect.height() / 2;
        arrow.rect =
            QRect(option.rect.right() - size - 2, option.rect.top() + size / 2, size, size);
        // On a selected row the arrow takes the highlighted-text colour, so it stands out against
        // the highlight fill.
        if (option.state & State_Selected)
            arrow.palette.setColor(QPalette::ButtonText,
                                   option.palette.color(QPalette::HighlightedText));
        // Goes through proxy(), so the arrow is still drawn by the style this one wraps.
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
};

} // namespace

// A menu that paints the side band over its top-level items.
class TrayMenu::DrawnMenu : public QMenu {
public:
    // The level property is what the style checks. The style is shared and stays owned by
    // TrayMenu.
    DrawnMenu(int level, QStyle* style, QWidget* parent = nullptr) : QMenu(parent) {
        setProperty(kLevel, level);
        setStyle(style);
    }
    // The action whose bottom edge sets the height the band's text is centred on. When it is null,
    // as in the submenu, no band is painted.
    QAction* bottomItem = nullptr;

protected:
    // The option carries no action of its own; the style reads the item's role from it.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        // Untagged actions keep the base option, so the style's itemOf finds no item for them.
        if (action->property(kItem).isValid())
            option->styleObject = const_cast<QAction*>(action);
    }

    void paintEvent(QPaintEvent* event) override {
        // The band is painted after the base paint, so it lies over the items' left part.
        QMenu::paintEvent(event);
        if (!bottomItem)
            return;
        QPainter painter(this);
        const QRect exit = actionGeometry(bottomItem);
        trayMenu::paintSideBand(painter, exit.y() + exit.height());
    }
};

// The style is made first because both menus are given it as they are built.
TrayMenu::TrayMenu() : style_(std::make_unique<TrayMenuStyle>()) {
    menu_ = std::make_unique<DrawnMenu>(0, style_.get());
    using trayMenu::Item;
    // Parented to menu_, so it is deleted along with the top-level menu.
    logging_ = new DrawnMenu(1, style_.get(), menu_.get());
    for (const trayMenu::Entry& entry : trayMenu::loggingEntries())
        actionOf(*entry.item) = addItem(*logging_, entry.caption, *entry.item);
    for (const trayMenu::Entry& entry : trayMenu::topLevelEntries()) {
        if (!entry.item) {
            menu_->addSeparator();
        } else if (*entry.item == Item::Logging) {
            logging_->setTitle(entry.caption);
            // The submenu's own action is tagged Logging; itemWidth has no width for it, so it
            // keeps the base measure.
            menu_->addMenu(logging_)->setProperty(kItem, static_cast<int>(Item::Logging));
        } else {
            actionOf(*entry.item) = addItem(*menu_, entry.caption, *entry.item);
        }
    }
    // These lines, and the next two, dereference loggingOn, loggingOff and exit, so the entry
    // lists must contain On, Off and Exit.
    loggingOn->setCheckable(true);
    loggingOff->setCheckable(true);
    menu_->bottomItem = exit;
}

// Maps an item to the field that holds its action. Logging has no field, so it gets a reference to
// a function-local null pointer.
QAction*& TrayMenu::actionOf(trayMenu::Item item) {
    using trayMenu::Item;
    switch (item) {
    case Item::About:
        return about;
    case Item::Setup:
        return setup;
    case Item::On:
        return loggingOn;
    case Item::Off:
        return loggingOff;
    case Item::Delete:
        return deleteLog;
    case Item::View:
        return viewLog;
    case Item::ResendPatient:
        return resendPatient;
    case Item::InsExport:
        return insuranceExport;
    case Item::Exit:
        return exit;
    case Item::Logging: // a submenu, not an action of its own
        break;
    }
    static QAction* none = nullptr;
    return none;
}

TrayMenu::~TrayMenu() {
    menu_.reset(); // before the style it uses
}

QMenu& TrayMenu::menu() {
    return *menu_;
}

QMenu& TrayMenu::loggingMenu() {
    return *logging_;
}

void TrayMenu::popupAt(const QPoint& position) {
    menu_->popup(position);
}

void TrayMenu::setChecked(bool onChecked, bool offChecked) {
    loggingOn->setChecked(onChecked);
    loggingOff->setChecked(offChecked);
}

void TrayMenu::setOnEnabled(bool enabled) {
    loggingOn->setEnabled(enabled);
}

} // namespace quillory
