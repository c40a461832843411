/*
 * Implements a day box: a line edit plus a button that opens a calendar in a popup menu. Every
 * change, whether typed, picked in the calendar or cleared, goes through the text's textChanged
 * signal to textEdited(). textEdited() turns the text into day_ with dayOfText() and calls the
 * onChanged callback only when day_ really changes.
 */
#include "viewer/DayBox.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QWidgetAction>

namespace quillory {

namespace {

// Also the length check in dayOfText() relies on this form being exactly 10 characters.
constexpr const char* kFormat = "yyyy-MM-dd";

} // namespace

std::optional<std::string> dayOfText(const std::string& text) {
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.isEmpty())
        return std::string();
    // The length check rejects any text that fromString accepted but that is not exactly ten
    // characters. " 2024-03-07 " trims to "2024-03-07" and gives "2024-03-07". "2024-02-30" is not
    // a day and gives nothing.
    const QDate day = QDate::fromString(trimmed, QString::fromLatin1(kFormat));
    if (!day.isValid() || trimmed.size() != 10)
        return std::nullopt;
    return day.toString(Qt::ISODate).toStdString();
}

DayBox::DayBox(const QString& toolTip, QWidget* parent)
    : QWidget(parent), text_(new QLineEdit), button_(new QToolButton), popup_(new QMenu(this)),
      calendar_(new QCalendarWidget) {
    text_->setPlaceholderText(QStringLiteral("any"));
    text_->setClearButtonEnabled(true);
    text_->setToolTip(toolTip);
    // Digits and dashes only, as the grid shows dates; whether it is a day shows once complete.
    text_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(\s*\d{0,4}(-\d{0,2}(-\d{0,2})?)?\s*)")), text_));
    fitWidth();

    calendar_->setGridVisible(true);
    auto* holder = new QWidgetAction(popup_);
    holder->setDefaultWidget(calendar_);
    popup_->addAction(holder);
    button_->setArrowType(Qt::DownArrow);
    button_->setToolTip(QStringLiteral("Choose the day in a calendar"));
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, [this] { openCalendar(); });
    // Clicking a day and activating it (Enter or double click) both close the popup. setDay()
    // changes the text, and the text's signal then updates day_.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) {
        popup_->close();
        setDay(day);
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) {
        popup_->close();
        setDay(day);
    });
    connect(text_, &QLineEdit::textChanged, this, [this] { textEdited(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(text_);
    layout->addWidget(button_);
    // Makes the arrow button as tall as the text box beside it.
    button_->setFixedHeight(text_->sizeHint().height());
}

// Room for a day and the clear button, in the font the box has once it is in its window.
void DayBox::fitWidth() {
    const QFontMetrics metrics(text_->font());
    // The 40 pixels leave room for the clear button and the frame around the text.
    text_->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + 40);
}

void DayBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font that changes after construction, such as the window's, would otherwise leave the
    // width fitted to the old font.
    if (event->type() == QEvent::FontChange)
        fitWidth();
}

void DayBox::setDay(const QDate& day) {
    text_->setText(day.toString(QString::fromLatin1(kFormat)));
}

void DayBox::clear() {
    text_->clear();
}

void DayBox::textEdited() {
    const std::optional<std::string> day = dayOfText(text_->text().toStdString());
    // An unfinished or impossible date shows in red; the filter waits for a day.
    QPalette palette = text_->palette();
    // A valid day, or an empty text, gets the application's normal text colour back.
    palette.setColor(QPalette::Text, day ? QPalette().color(QPalette::Text) : QColor(Qt::red));
    text_->setPalette(palette);
    // day_ therefore always holds "" or a valid ISO day, which openCalendar() relies on.
    if (!day || *day == day_)
        return;
    day_ = *day;
    if (changed_)
        changed_();
}

void DayBox::openCalendar() {
    // With no day chosen, the calendar opens on today.
    const QDate shown = day_.empty() ? QDate::currentDate()
                                     : QDate::fromString(QString::fromStdString(day_), Qt::ISODate);
    calendar_->setSelectedDate(shown);
    calendar_->setCurrentPage(shown.year(), shown.month());
    // Drops the popup just below the text box's bottom-left corner.
    popup_->popup(text_->mapToGlobal(QPoint(0, text_->height())));
}

} // namespace quillory
