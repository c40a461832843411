/*
 * Holds every fixed string the Setup dialog and its error reports show, as compile-time constants
 * kept in one place. openFailureText joins kOpenFailed with the error message, and
 * loadSetupOpening throws kNoPractices when the root has no practice. The five tab titles pair by
 * name with the five group captions, one caption per tab.
 */
#pragma once

// The texts the Setup dialog shows, word for word as users of the practice know them (two
// blanks after a full stop inside a message).
namespace quillory::setup::texts {

inline constexpr const char* kWindowCaption = "Quillory for ROR Irar - Medisoft Version 15";

inline constexpr const char* kOpenFailedCaption = "Form Error";
inline constexpr const char* kOpenFailed = "There was an error opening the Setup form:";
inline constexpr const char* kNoPractices =
    "No practices exist in the root data path.  Please create a practice and try again.";

inline constexpr const char* kTabTransferMethod = "Transfer Method";
inline constexpr const char* kTabPractice = "Practice";
inline constexpr const char* kTabSerialPort = "Serial Port";
inline constexpr const char* kTabNetworkShare = "Network Share";
inline constexpr const char* kTabTcpIp = "TCP / IP";

// Each group caption keeps its trailing blank, exactly as it is displayed.
inline constexpr const char* kGroupTransferMethod = "Please Select the Method of Transfer: ";
inline constexpr const char* kGroupPractice = "Select The Practice For Transfer: ";
inline constexpr const char* kGroupSerialPort = "Serial Port For Communication: ";
inline constexpr const char* kGroupNetworkShare = "Please Enter the Network Result Directory: ";
inline constexpr const char* kGroupTcpIp = "Enter the IP Port for Listening: ";

// These are the labels of the transfer-method and case-pull choices.
inline constexpr const char* kNetworkShare = "Network Share";
inline constexpr const char* kSerialCable = "Serial Cable";
inline constexpr const char* kTcpIp = "TCP/IP";
inline constexpr const char* kCaseByCaseNumber = "Case By Case Number";
inline constexpr const char* kCaseByDateModified = "Case By Date Modified";
inline constexpr const char* kLabClientId = "Lab Client ID:";
inline constexpr const char* kBrowse = "...";
// The ampersand marks the next letter as the keyboard mnemonic, so Alt+C and Alt+A press these
// buttons.
inline constexpr const char* kClose = "&Close";
inline constexpr const char* kApply = "&Apply";

// These are the column headings of the practice list.
inline constexpr const char* kPracticeColumnName = "DataSet Name";
inline constexpr const char* kPracticeColumnDataPath = "Data Path";

inline constexpr const char* kBrowseTitle = "Select the Network Result Share:";
// This message is shown when a tab switch is attempted while no transfer type is chosen.
inline constexpr const char* kSelectTransferTypeFirst =
    "Please select a transfer type before switching tabs.";

} // namespace quillory::setup::texts
