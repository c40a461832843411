/*
 * Holds the captions and messages of the message boxes shown while the program starts. Each
 * caption constant comes before the message or messages that use it. Messages that end by asking
 * "Yes" or "No" pair with a question box. The rest only report the problem. The settings and
 * start-up error texts are openings that the reason is appended to.
 */
#pragma once

namespace quillory::startup {

// The captions and texts of start-up's boxes, exactly as users know them.
inline constexpr const char* kTitle = "Quillory for ROR Irar - Medisoft Version 15";

inline constexpr const char* kNotInstalledCaption = "Not Installed";
inline constexpr const char* kNotInstalled = "Medisoft is not installed on this computer.  Please "
                                             "install, and register, Medisoft and try again.";
// The practice-data path checks that follow use this caption and message pair.
inline constexpr const char* kBadRootCaption = "Invalid Root Data Path";
inline constexpr const char* kBadRoot =
    "The root data path is invalid.  Please fix this problem and try again.";
inline constexpr const char* kRootFilesCaption = "Root Data Path Files Missing";
inline constexpr const char* kRootFiles = "Not all necessary files exist in the root data path.  "
                                          "Please re-install Medisoft, map to the data, and try "
                                          "again.";
inline constexpr const char* kFileErrorCaption = "File Error";
inline constexpr const char* kFileError = "There was a problem opening the Version.txt file.  "
                                          "Please reinstall Quillory and try again.";
inline constexpr const char* kBadVersionCaption = "Invalid Version";
// Uses kBadVersionCaption, as kBadDataVersion does. Only the data message offers to pick another
// practice.
inline constexpr const char* kBadMedisoftVersion =
    "The version of Medisoft is not compatible with this version of Quillory.";
inline constexpr const char* kBadDataVersion =
    "The version of this data is not compatible with this version of Quillory.  Select \"Yes\" "
    "to select a different practice or \"No\" to quit.";
inline constexpr const char* kBadPracticeCaption = "Invalid Practice";
inline constexpr const char* kBadPractice =
    "The practice path is either incorrect, or there are files missing.  Select \"Yes\" to "
    "select a different practice or \"No\" to quit.";
inline constexpr const char* kBadTransferTypeCaption = "Invalid Transfer Type";
inline constexpr const char* kBadTransferType =
    "The Transfer Type is not valid.  Select \"Yes\" to select a valid transfer type or \"No\" to "
    "quit.";
inline constexpr const char* kBadCommPortCaption = "Invalid Comm Port";
inline constexpr const char* kBadCommPort =
    "The Comm Port selected for this data transfer is unavailable.  Select \"Yes\" to select a "
    "different Comm Port or \"No\" to quit.";
inline constexpr const char* kBadTcpPortCaption = "Invalid TCP Port";
// The port was refused by the system.
inline constexpr const char* kTcpPortRefused =
    "The TCP Port selected for data transfer is unavailable.  Select \"Yes\" to select a "
    "different TCP Port or \"No\" to quit.";
// The listener could not be made at all; the wording is the one users have always seen.
inline constexpr const char* kTcpPortUnusable =
    "The TCP Port select for data transfer is unavailable.  Select \"Yes\" to select a different "
    "TCP Porft or \"No\" to quit.";
// A key that only the settings file holds (TCPBind, TCPAllowFrom, TCPMaxConnections), so the
// Setup dialog cannot mend it; the reason, naming the key and its value, follows.
inline constexpr const char* kBadTcpSettingsCaption = "Invalid TCP Settings";
// The message is this opening, then the key and value with the reason, then kBadTcpSettingsEnd.
inline constexpr const char* kBadTcpSettings = "A TCP setting cannot be used: ";
inline constexpr const char* kBadTcpSettingsEnd =
    ".  Correct it in the settings file and start again.";
inline constexpr const char* kBadNetworkPathCaption = "Invalid Network Path";
inline constexpr const char* kBadNetworkPath =
    "The Network Result Path is invalid.  Select \"Yes\" to select a different path or \"No\" to "
    "quit.";
inline constexpr const char* kStartupErrorCaption = "Error During Startup";
// The CR LF puts the error on its own line, and the error text follows the two spaces after the
// colon.
inline constexpr const char* kStartupError =
    "There was an error trying to start this application.\r\nThe Error Was:  ";

} // namespace quillory::startup
