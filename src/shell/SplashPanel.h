#pragma once

#include <QFrame>
#include <functional>
#include <string>

class QLabel;

namespace quillory {

// The bevelled panel that fills the splash and the about box: the picture, the two title lines,
// the support number and the setup version line. Object names for finding the parts:
// "picture", "company", "product", "supportCaption", "supportNumber", "setupVersion".
class SplashPanel : public QFrame {
public:
    // setupVersionLine: shown at the bottom left; nothing is shown when it is empty.
    SplashPanel(const std::string& setupVersionLine, QWidget* parent);

    // Runs when the picture or a label other than the setup version line is clicked.
    std::function<void()> onClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QString& text, const QFont& font);
};

} // namespace quillory
