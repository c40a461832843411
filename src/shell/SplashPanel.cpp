/*
 * Builds the sunken-framed panel that fills both the splash and the about box. It holds the
 * painted picture plus labels for company, product, support and setup version, each placed from
 * the splash layout shifted inside the border. The panel filters mouse releases on the picture and
 * on most labels, and calls onClicked for a left-button release inside the widget. Its paint adds
 * two 3-pixel bevels inside the frame. The setup version line takes no clicks and is hidden when
 * empty.
 */
#include "shell/SplashPanel.h"

#include "shell/SplashArtwork.h"
#include "shell/SplashLayout.h"
#include "shell/WindowFonts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace quillory {

using namespace splash;

namespace {

// The labels sit on the panel inside its border, so their places count from there.
QPoint onPanel(QPoint place) {
    // For example, the setup version's place (24, 408) becomes (26, 410) on the panel.
    return place + QPoint(kBorderWidth, kBorderWidth);
}
QRect onPanel(QRect box) {
    return box.translated(kBorderWidth, kBorderWidth);
}

void paintBevel(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight) {
    // Draws kBevelWidth nested one-pixel outlines, each 1 pixel inside the last, with top and left
    // in one colour and bottom and right in the other.
    for (int i = 0; i < kBevelWidth; ++i) {
        const QRect edge = rect.adjusted(i, i, -i, -i);
        painter.setPen(topLeft);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }
}

} // namespace

SplashPanel::SplashPanel(const std::string& setupVersionLine, QWidget* parent) : QFrame(parent) {
    loadWindowFonts();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorderWidth);
    // The panel covers the whole window, the same kWindowSize that PictureDialog fixes.
    setGeometry(QRect(QPoint(0, 0), kWindowSize));

    auto* picture = new QLabel(this);
    picture->setObjectName("picture");
    picture->setPixmap(paintSplashArtwork(kPicture.size()));
    picture->setGeometry(onPanel(kPicture));
    // The picture lies under the labels; the filter sends clicks on it to onClicked, as it does
    // for the labels.
    picture->installEventFilter(this);

    QLabel* company = addLabel("company", kCompany, splashTitleFont());
    company->setGeometry(onPanel(kCompanyBox));
    company->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Only the company line is forced to black; the product line keeps the palette's text colour.
    QPalette black = company->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    company->setPalette(black);

    QLabel* product = addLabel("product", kProduct, splashTitleFont());
    product->setGeometry(onPanel(kProductBox));
    product->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    addLabel("supportCaption", kSupportCaption, defaultWindowFont())
        ->move(onPanel(kSupportCaptionAt));
    addLabel("supportNumber", kSupportNumber, defaultWindowFont())->move(onPanel(kSupportNumberAt));

    QLabel* version =
        addLabel("setupVersion", QString::fromUtf8(setupVersionLine), defaultWindowFont());
    version->move(onPanel(kSetupVersionAt));
    // addLabel installed the filter, and removing it keeps clicks on this line from calling
    // onClicked.
    version->removeEventFilter(this);
    // A click on the line must not reach the panel, whose window may close on it.
    version->setAttribute(Qt::WA_NoMousePropagation);
    version->setVisible(!setupVersionLine.empty());
}

QLabel* SplashPanel::addLabel(const char* name, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFont(font);
    // adjustSize fits each label to its text, so labels placed only with move need no box.
    label->adjustSize();
    label->installEventFilter(this);
    return label;
}

void SplashPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    paintBevel(painter, inside, palette().color(QPalette::Light), palette().color(QPalette::Dark));
    // The second bevel sits inside the first with the colours swapped, so a raised edge surrounds
    // a lowered one.
    paintBevel(painter, inside.adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth),
               palette().color(QPalette::Dark), palette().color(QPalette::Light));
}

bool SplashPanel::eventFilter(QObject* watched, QEvent* event) {
    // All other events pass to QFrame unchanged.
    if (event->type() != QEvent::MouseButtonRelease)
        return QFrame::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Only the picture and the labels install this filter, so watched is always a widget here.
    const auto* widget = static_cast<QWidget*>(watched);
    // A press that is dragged off before its release is no click.
    if (mouse->button() != Qt::LeftButton || !widget->rect().contains(mouse->position().toPoint()))
        return false;
    if (onClicked)
        onClicked();
    // Returning true consumes the release, even when onClicked is unset, so neither the label nor
    // the window handles it again.
    return true;
}

} // namespace quillory
