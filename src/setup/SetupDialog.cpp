/*
 * Builds the five-tab Setup window and fills it from the values read on opening. On Apply it runs
 * the checks and either accepts or reports the first problem and takes the user to its page and
 * control. The channel radio buttons decide which of the three channel tabs are visible.
 * changingPage_ marks the dialog's own tab switches, so pageChanged lets them through while it
 * guards the user's switches. The result folder, TCP port and lab client ID are held as
 * StoredText, through which choices() turns the edited text back into bytes.
 */
#include "setup/SetupDialog.h"

#include "setup/FolderBrowser.h"
#include "setup/PracticeListModel.h"
#include "setup/SetupTexts.h"
#include "shell/ScreenCentre.h"
#include "shell/WindowFonts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillory::setup {
namespace {

// Fixed client size of the window, in pixels; the button panel below the tabs takes 41 of its
// height.
constexpr int kClientWidth = 545;
constexpr int kClientHeight = 241;
constexpr int kButtonPanelHeight = 41;
// Width of each practice list column, counted in average character widths of the combo's font.
constexpr int kPracticeColumnChars = 30;

// Every caption constant is read as Latin-1 text.
QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

QRadioButton* radio(const char* caption, const char* name, QWidget* parent) {
    auto* button = new QRadioButton(text(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A group's caption is blue and bold, its controls keep the dialog's own font and colour. The
// controls get both set explicitly, since a child takes what its parent does not fix for it.
void emphasiseCaption(QGroupBox* group) {
    QFont normal = dialogFont();
    normal.setBold(false);
    QPalette plain;
    plain.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    // Only the group's direct children are set; anything nested deeper is not visited.
    for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setFont(normal);
        child->setPalette(plain);
    }
    // The bold font and blue palette go on the group after its children have their own explicit
    // values.
    QFont bold = normal;
    bold.setBold(true);
    QPalette blue;
    blue.setColor(QPalette::WindowText, Qt::blue);
    group->setFont(bold);
    group->setPalette(blue);
}

} // namespace

SetupDialog::SetupDialog(const std::string& settingsPath, const platform::Registry& registry,
                         std::vector<std::string> portNames, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), portNames_(std::move(portNames)) {
    loadWindowFonts();
    // The widgets are built before reading, so fill() has every control to write into; a failed
    // read leaves them built but unfilled.
    buildWindow();
    try {
        opening_ = loadSetupOpening(settingsPath, registry);
    } catch (const std::exception& error) {
        // The report is shown here and the constructor stops; runSetupDialog checks openFailed()
        // and then never shows the dialog.
        openFailed_ = true;
        dialogs_.showMessage(texts::kOpenFailedCaption, openFailureText(error.what()));
        return;
    }
    fill();
}

SetupDialog::~SetupDialog() = default;

void SetupDialog::buildWindow() {
    setWindowTitle(text(texts::kWindowCaption));
    setFont(dialogFont());
    // The client size is fixed, so the window cannot be resized.
    setFixedSize(kClientWidth, kClientHeight);
    centreOnScreen(*this);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    QFont bold = dialogFont();
    bold.setBold(true);
    pages_->tabBar()->setFont(bold);
    transferPage_ = buildTransferPage();
    practicePage_ = buildPracticePage();
    serialPage_ = buildSerialPage();
    networkPage_ = buildNetworkPage();
    tcpPage_ = buildTcpPage();
    pages_->addTab(transferPage_, text(texts::kTabTransferMethod));
    pages_->addTab(practicePage_, text(texts::kTabPractice));
    pages_->addTab(serialPage_, text(texts::kTabSerialPort));
    pages_->addTab(networkPage_, text(texts::kTabNetworkShare));
    pages_->addTab(tcpPage_, text(texts::kTabTcpIp));
    // This is connected after every tab is added, so the currentChanged that adding the first tab
    // emits does not reach the transfer-type guard.
    connect(pages_, &QTabWidget::currentChanged, this, &SetupDialog::pageChanged);

    auto* lowerPanel = new QWidget(this);
    lowerPanel->setFixedHeight(kButtonPanelHeight);
    auto* close = new QPushButton(text(texts::kClose), lowerPanel);
    close->setObjectName(QStringLiteral("close"));
    auto* apply = new QPushButton(text(texts::kApply), lowerPanel);
    apply->setObjectName(QStringLiteral("apply"));
    // Apply is the default button, so Enter runs the checks.
    apply->setDefault(true);
    for (QPushButton* button : {close, apply})
        button->setFixedSize(75, 25);
    // Close rejects, which runSetupDialog reports as Closed with nothing stored.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &SetupDialog::apply);
    auto* buttons = new QHBoxLayout(lowerPanel);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(apply);

    auto* window = new QVBoxLayout(this);
    // No bottom margin is needed here, because the button panel's own 8-pixel margins close the
    // window.
    window->setContentsMargins(4, 4, 4, 0);
    window->setSpacing(0);
    window->addWidget(pages_, 1);
    window->addWidget(lowerPanel);
}

QGroupBox* SetupDialog::addGroup(QWidget* page, const char* caption) {
    auto* group = new QGroupBox(text(caption), page);
    // The layout is set on the page, which then holds just the group with 8-pixel margins.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(group);
    return group;
}

QWidget* SetupDialog::buildTransferPage() {
    auto* page = new QWidget;
    QGroupBox* group = addGroup(page, texts::kGroupTransferMethod);
    network_ = radio(texts::kNetworkShare, "transferNetwork", group);
    // Serial and TCP stay selectable from a stored setting only: the laboratory supports the
    // network share for new set-ups.
    serial_ = radio(texts::kSerialCable, "transferSerial", group);
    tcp_ = radio(texts::kTcpIp, "transferTcp", group);
    serial_->hide();
    tcp_->hide();
    auto* types = new QButtonGroup(group);
    auto* layout = new QVBoxLayout(group);
    // Layout order is serial, network, TCP; with two of them hidden, only the network button
    // shows.
    for (auto [button, type] : {std::pair{serial_, TransferType::Serial},
                                {network_, TransferType::Network},
                                {tcp_, TransferType::Tcp}}) {
        types->addButton(button);
        layout->addWidget(button);
        // toggled fires for both the old and the new button, and only the one turning checked
        // switches the channel tabs. The init-capture gives each lambda its own copy of the type.
        connect(button, &QRadioButton::toggled, this, [this, type = type](bool checked) {
            if (checked)
                showChannelPage(type);
        });
    }
    layout->addStretch();
    emphasiseCaption(group);
    return page;
}

QWidget* SetupDialog::buildPracticePage() {
    auto* page = new QWidget;
    QGroupBox* group = addGroup(page, texts::kGroupPractice);
    practice_ = new QComboBox(group);
    practice_->setObjectName(QStringLiteral("practice"));
    practice_->setMinimumWidth(250);
    caseByNumber_ = radio(texts::kCaseByCaseNumber, "caseByCaseNumber", group);
    caseByDate_ = radio(texts::kCaseByDateModified, "caseByDateModified", group);
    // The two case-order buttons form their own exclusive group.
    auto* order = new QButtonGroup(group);
    order->addButton(caseByNumber_);
    order->addButton(caseByDate_);
    // The lab client ID is kept as it is stored; the user does not edit it here.
    auto* labClientIdLabel = new QLabel(text(texts::kLabClientId), group);
    labClientIdEdit_ = new QLineEdit(group);
    labClientIdEdit_->setObjectName(QStringLiteral("labClientId"));
    labClientIdLabel->hide();
    labClientIdEdit_->hide();

    auto* layout = new QVBoxLayout(group);
    auto* practiceRow = new QHBoxLayout;
    practiceRow->addWidget(practice_);
    practiceRow->addStretch();
    layout->addLayout(practiceRow);
    layout->addWidget(caseByNumber_);
    layout->addWidget(caseByDate_);
    layout->addStretch();
    emphasiseCaption(group);
    return page;
}

QWidget* SetupDialog::buildSerialPage() {
    auto* page = new QWidget;
    QGroupBox* group = addGroup(page, texts::kGroupSerialPort);
    port_ = new QComboBox(group);
    port_->setObjectName(QStringLiteral("serialPort"));
    port_->setMinimumWidth(145);
    auto* layout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    row->addWidget(port_);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    emphasiseCaption(group);
    return page;
}

QWidget* SetupDialog::buildNetworkPage() {
    auto* page = new QWidget;
    QGroupBox* group = addGroup(page, texts::kGroupNetworkShare);
    resultFolder_ = new QLineEdit(group);
    resultFolder_->setObjectName(QStringLiteral("resultFolder"));
    auto* browse = new QToolButton(group);
    browse->setObjectName(QStringLiteral("browseResultFolder"));
    browse->setText(text(texts::kBrowse));
    // The browse button is a small fixed box beside the path box, which takes all of the row's
    // spare width.
    browse->setFixedSize(23, 22);
    browse_ = browse;
    connect(browse, &QToolButton::clicked, this, &SetupDialog::browse);
    auto* layout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    row->addWidget(resultFolder_, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addStretch();
    emphasiseCaption(group);
    return page;
}

QWidget* SetupDialog::buildTcpPage() {
    auto* page = new QWidget;
    QGroupBox* group = addGroup(page, texts::kGroupTcpIp);
    tcpPortEdit_ = new QLineEdit(group);
    tcpPortEdit_->setObjectName(QStringLiteral("tcpPort"));
    tcpPortEdit_->setFixedWidth(65);
    // Digits only, at most five; an empty port is left for Apply to report.
    tcpPortEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}")), tcpPortEdit_));
    auto* layout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    row->addWidget(tcpPortEdit_);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    emphasiseCaption(group);
    return page;
}

void SetupDialog::fill() {
    for (const std::string& name : portNames_)
        port_->addItem(QString::fromStdString(name));
    // The combo's items match portNames_ index for index, which choices() relies on when it maps
    // the current index back to a name.
    port_->setCurrentIndex(findPortIgnoringCase(portNames_, opening_.stored.commPort));

    practiceModel_ = new PracticeListModel(opening_.practices, this);
    auto* view = new QTableView(practice_);
    // A table view replaces the combo's list, so the drop-down shows both columns while the closed
    // combo shows only the name column.
    practice_->setView(view);
    practice_->setModel(practiceModel_);
    practice_->setModelColumn(PracticeListModel::NameColumn);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setShowGrid(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Example: an average character width of 7 pixels makes each column 210 pixels wide, and the
    // view at least 420 pixels plus both frame edges and one scroll bar's width.
    const int columnWidth = kPracticeColumnChars * practice_->fontMetrics().averageCharWidth();
    view->setColumnWidth(PracticeListModel::NameColumn, columnWidth);
    view->setColumnWidth(PracticeListModel::DataPathColumn, columnWidth);
    view->verticalHeader()->setDefaultSectionSize(practice_->fontMetrics().height() + 4);
    view->setMinimumWidth(2 * columnWidth + view->frameWidth() * 2 +
                          view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // A result of -1 from the search leaves no practice selected, which Apply then reports as
    // check 2.
    practice_->setCurrentIndex(
        findPracticeByDataPath(opening_.practices, opening_.stored.dataPath));

    // Any stored type that maps to neither serial nor TCP opens on the network share. Checking a
    // button fires its toggled handler, which shows that channel's tab.
    switch (transferTypeOnOpening(opening_.stored.transferType)) {
    case TransferType::Serial:
        serial_->setChecked(true);
        break;
    case TransferType::Tcp:
        tcp_->setChecked(true);
        break;
    default:
        network_->setChecked(true);
        break;
    }
    const bool byNumber = caseByCaseNumberOnOpening(opening_.stored.casePullBy);
    (byNumber ? caseByNumber_ : caseByDate_)->setChecked(true);

    // Each StoredText keeps the value as it was stored, and the edit boxes show its shown() form.
    networkResult_ = StoredText(opening_.stored.networkResult);
    tcpPort_ = StoredText(opening_.stored.tcpPort);
    labClientId_ = StoredText(opening_.stored.labClientId);
    resultFolder_->setText(networkResult_.shown());
    tcpPortEdit_->setText(tcpPort_.shown());
    labClientIdEdit_->setText(labClientId_.shown());
    // The dialog opens on the transfer method tab, whatever tab the visibility changes left
    // current.
    showPage(transferPage_);
}

void SetupDialog::showChannelPage(TransferType type) {
    // Hiding or showing tabs can move the current tab and emit currentChanged. The flag lets
    // pageChanged accept that move, and the rollback clears it again on return.
    const QScopedValueRollback ownChange(changingPage_, true);
    pages_->setTabVisible(pages_->indexOf(serialPage_), type == TransferType::Serial);
    pages_->setTabVisible(pages_->indexOf(networkPage_), type == TransferType::Network);
    pages_->setTabVisible(pages_->indexOf(tcpPage_), type == TransferType::Tcp);
    // Whatever tab the widget ended up on becomes the page to return to.
    shownPage_ = pages_->currentIndex();
}

void SetupDialog::showPage(QWidget* page) {
    const QScopedValueRollback ownChange(changingPage_, true);
    pages_->setCurrentWidget(page);
    shownPage_ = pages_->currentIndex();
}

void SetupDialog::pageChanged(int index) {
    // A change the dialog made itself, or any change once a transfer type is chosen, is accepted
    // and remembered.
    if (changingPage_ || selectedTransferType() != TransferType::None) {
        shownPage_ = index;
        return;
    }
    // Otherwise the user's switch is undone by returning to the last accepted page before the
    // message is shown.
    showPage(pages_->widget(shownPage_));
    dialogs_.showMessage("", texts::kSelectTransferTypeFirst);
}

void SetupDialog::browse() {
    const QString folder = browseForFolder(this, text(texts::kBrowseTitle));
    // Cancel returns an empty text, which leaves the folder box as it was.
    if (!folder.isEmpty())
        resultFolder_->setText(folder);
}

void SetupDialog::apply() {
    const std::optional<SetupProblem> problem = firstSetupProblem(entries());
    if (!problem) {
        // accept() ends exec with Accepted, after which the caller reads choices().
        accept();
        return;
    }
    dialogs_.showMessage(problem->caption, problem->message);
    // The dialog stays open on the page of the failing check.
    showPage(pageOf(problem->page));
    if (QWidget* control = controlOf(problem->focus))
        control->setFocus();
}

TransferType SetupDialog::selectedTransferType() const {
    if (serial_->isChecked())
        return TransferType::Serial;
    if (network_->isChecked())
        return TransferType::Network;
    if (tcp_->isChecked())
        return TransferType::Tcp;
    // None is returned only when no channel button is checked, the state before fill has run.
    return TransferType::None;
}

SetupChoices SetupDialog::choices() const {
    SetupChoices chosen;
    chosen.transferType = transferTypeSetting(selectedTransferType());
    const int port = port_->currentIndex();
    // A combo with no current item gives -1, which is stored as an empty port name.
    chosen.commPort = port >= 0 ? portNames_.at(std::size_t(port)) : std::string();
    const int practice = practice_->currentIndex();
    // With no practice selected, the stored data path is empty.
    chosen.dataPath = practice >= 0 ? practiceModel_->practice(practice).dataPath : std::string();
    chosen.caseByCaseNumber = caseByNumber_->isChecked();
    chosen.labClientId = labClientId_.bytesFor(labClientIdEdit_->text());
    chosen.networkResult = networkResult_.bytesFor(resultFolder_->text());
    chosen.tcpPort = tcpPort_.bytesFor(tcpPortEdit_->text());
    return chosen;
}

SetupEntries SetupDialog::entries() const {
    // The checks see the same bytes choices() would store, plus the chosen practice's displayed
    // name.
    const SetupChoices chosen = choices();
    const int practice = practice_->currentIndex();
    return {selectedTransferType(),
            practice >= 0 ? practiceModel_->practice(practice).name : std::string(),
            chosen.commPort, chosen.networkResult, chosen.tcpPort};
}

QWidget* SetupDialog::pageOf(SetupPage page) const {
    switch (page) {
    case SetupPage::TransferMethod:
        return transferPage_;
    case SetupPage::Practice:
        return practicePage_;
    case SetupPage::SerialPort:
        return serialPage_;
    case SetupPage::NetworkShare:
        return networkPage_;
    case SetupPage::TcpIp:
        return tcpPage_;
    }
    // Reached only for a value outside the enum's five pages.
    return transferPage_;
}

QWidget* SetupDialog::controlOf(SetupField field) const {
    switch (field) {
    case SetupField::Practice:
        return practice_;
    case SetupField::SerialPort:
        return port_;
    case SetupField::ResultFolder:
        return resultFolder_;
    case SetupField::TcpPort:
        return tcpPortEdit_;
    case SetupField::None:
        break;
    }
    // SetupField::None gives no control, so apply moves no focus for check 1.
    return nullptr;
}

} // namespace quillory::setup
