#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where things sit in the splash and the about box, which share one picture and its labels.
namespace quillory::splash {

inline constexpr QSize kWindowSize{586, 433};
// A single 2-pixel border, then a raised and a lowered bevel of 3 pixels each. The places below
// count from inside the border, as the labels sit on the panel.
inline constexpr int kBorderWidth = 2;
inline constexpr int kBevelWidth = 3;
inline constexpr QRect kPicture{6, 6, 570, 417};

// The two title lines are centred in their boxes.
inline constexpr QRect kCompanyBox{24, 112, 537, 57};
inline constexpr QRect kProductBox{24, 175, 537, 57};
inline constexpr QPoint kSupportCaptionAt{408, 376};
inline constexpr QPoint kSupportNumberAt{464, 376};
inline constexpr QPoint kSetupVersionAt{24, 408};

inline constexpr const char* kSplashCaption = "Quillory";
inline constexpr const char* kAboutCaption = "About Quillory";
inline constexpr const char* kCompany = "ROR Irar";
inline constexpr const char* kProduct = "Medisoft Version 15";
inline constexpr const char* kSupportCaption = "Support:";
inline constexpr const char* kSupportNumber = "(800) 555-0142";

} // namespace quillory::splash
