#pragma once

// <string> before the standard headers that the settings bring in: moc's parser stops at
// <concepts> otherwise.
#include <string>

#include "setup/SetupChecks.h"
#include "setup/SetupOpening.h"
#include "setup/StoredText.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <vector>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace quillory::platform {
class Registry;
}

namespace quillory::setup {

class PracticeListModel;

// The Setup dialog: transfer method, practice, case order and the chosen channel's parameter.
// It reads the registry, the practice list and the settings file when it is created and writes
// nothing; its caller stores choices() after Apply. Its decisions are taken by SetupChecks and
// SetupOpening; this class only shows them.
class SetupDialog : public QDialog {
    Q_OBJECT
public:
    // When reading fails, the "Form Error" report has been shown through dialogs, openFailed()
    // is true and the dialog must not be shown.
    SetupDialog(const std::string& settingsPath, const platform::Registry& registry,
                std::vector<std::string> portNames, Dialogs& dialogs, QWidget* parent = nullptr);
    ~SetupDialog() override;

    bool openFailed() const { return openFailed_; }
    // The values as the caller stores them.
    SetupChoices choices() const;
    // DataPath as it stood when the dialog opened.
    const std::string& oldDataPath() const { return opening_.stored.dataPath; }

private:
    void buildWindow();
    QWidget* buildTransferPage();
    QWidget* buildPracticePage();
    QWidget* buildSerialPage();
    QWidget* buildNetworkPage();
    QWidget* buildTcpPage();
    QGroupBox* addGroup(QWidget* page, const char* caption);

    void fill();
    void showChannelPage(TransferType type);
    void showPage(QWidget* page);
    void pageChanged(int index);
    void browse();
    void apply();

    TransferType selectedTransferType() const;
    SetupEntries entries() const;
    QWidget* pageOf(SetupPage page) const;
    QWidget* controlOf(SetupField field) const;

    Dialogs& dialogs_;
    SetupOpening opening_;
    std::vector<std::string> portNames_;
    bool openFailed_ = false;
    StoredText networkResult_, tcpPort_, labClientId_;

    QTabWidget* pages_ = nullptr;
    QWidget *transferPage_ = nullptr, *practicePage_ = nullptr, *serialPage_ = nullptr,
            *networkPage_ = nullptr, *tcpPage_ = nullptr;
    QRadioButton *serial_ = nullptr, *network_ = nullptr, *tcp_ = nullptr;
    QComboBox* practice_ = nullptr;
    PracticeListModel* practiceModel_ = nullptr;
    QRadioButton *caseByNumber_ = nullptr, *caseByDate_ = nullptr;
    QLineEdit* labClientIdEdit_ = nullptr;
    QComboBox* port_ = nullptr;
    QLineEdit* resultFolder_ = nullptr;
    QAbstractButton* browse_ = nullptr;
    QLineEdit* tcpPortEdit_ = nullptr;
    // Page changes made by the dialog itself pass the transfer-type guard.
    bool changingPage_ = false;
    int shownPage_ = 0;
};

} // namespace quillory::setup
