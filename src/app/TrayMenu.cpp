#include "app/TrayMenu.h"

#include "app/TrayMenuPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace quillory {

namespace {

constexpr const char* kLevel = "quilloryMenuLevel"; // 0 top level, 1 the Logging submenu

QString captionOf(const QStyleOptionMenuItem& item) {
    return item.text.section('\t', 0, 0).remove('&');
}

trayMenu::Colours coloursOf(const QStyleOption& option) {
    const QPalette& p = option.palette;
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
        if (element != CE_MenuItem || !item || !widget || !widget->property(kLevel).isValid() ||
            item->menuItemType == QStyleOptionMenuItem::Separator) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool selected = option->state & State_Selected;
        const trayMenu::Colours colours = coloursOf(*option);
        if (widget->property(kLevel).toInt() == 0) {
            trayMenu::paintTopLevelItem(*painter, option->rect, captionOf(*item), selected,
                                        colours);
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
                drawSubmenuArrow(*option, painter, widget);
            return;
        }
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
        if (type == CT_MenuItem && item && widget && widget->property(kLevel).isValid()) {
            const QString caption = captionOf(*item);
            if (caption == "Exit")
                result.setWidth(trayMenu::kExitWidth);
            else if (caption == "View")
                result.setWidth(trayMenu::kViewWidth);
        }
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
        QStyleOption arrow = option;
        const int size = option.rect.height() / 2;
        arrow.rect =
            QRect(option.rect.right() - size - 2, option.rect.top() + size / 2, size, size);
        if (option.state & State_Selected)
            arrow.palette.setColor(QPalette::ButtonText,
                                   option.palette.color(QPalette::HighlightedText));
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
};

} // namespace

// A menu that paints the side band over its top-level items.
class TrayMenu::DrawnMenu : public QMenu {
public:
    DrawnMenu(int level, QStyle* style, QWidget* parent = nullptr) : QMenu(parent) {
        setProperty(kLevel, level);
        setStyle(style);
    }
    QAction* bottomItem = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        QMenu::paintEvent(event);
        if (!bottomItem)
            return;
        QPainter painter(this);
        const QRect exit = actionGeometry(bottomItem);
        trayMenu::paintSideBand(painter, exit.y() + exit.height());
    }
};

TrayMenu::TrayMenu() : style_(std::make_unique<TrayMenuStyle>()) {
    menu_ = std::make_unique<DrawnMenu>(0, style_.get());
    about = menu_->addAction("About");
    menu_->addSeparator();
    setup = menu_->addAction("Setup");
    logging_ = new DrawnMenu(1, style_.get(), menu_.get());
    logging_->setTitle("Logging");
    menu_->addMenu(logging_);
    loggingOn = logging_->addAction("On");
    loggingOff = logging_->addAction("Off");
    deleteLog = logging_->addAction("Delete");
    viewLog = logging_->addAction("View");
    resendPatient = logging_->addAction(QString::fromUtf8("Resend Patient\u2026"));
    loggingOn->setCheckable(true);
    loggingOff->setCheckable(true);
    insuranceExport = menu_->addAction("Ins Export");
    menu_->addSeparator();
    exit = menu_->addAction("Exit");
    menu_->bottomItem = exit;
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
