#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QCalendarWidget;
class QLineEdit;
class QMenu;
class QToolButton;

namespace quillory {

// The day a text names in the grid's date format, "yyyy-mm-dd" (blanks around it ignored): ""
// for an empty text (no limit), nothing for a text that names no day (yet).
std::optional<std::string> dayOfText(const std::string& text);

// One end of the viewer's range of days: typed as the grid shows dates, or chosen in a calendar
// that opens on the day shown or else on this month. Empty, it shows "any": no limit; its clear
// button goes back there. A text that names no day leaves the filter as it was until it does.
class DayBox : public QWidget {
public:
    explicit DayBox(const QString& toolTip, QWidget* parent = nullptr);

    // "yyyy-mm-dd", or "" for any day; a text that names no day counts as the last valid one.
    std::string day() const { return day_; }
    void setDay(const QDate& day);
    void clear();
    // Told when day() changes.
    void onChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    QLineEdit* textBox() const { return text_; }
    QToolButton* calendarButton() const { return button_; }
    QCalendarWidget* calendar() const { return calendar_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitWidth();
    void textEdited();
    void openCalendar();

    QLineEdit* text_;
    QToolButton* button_;
    QMenu* popup_;
    QCalendarWidget* calendar_;
    std::string day_;
    std::function<void()> changed_;
};

} // namespace quillory
