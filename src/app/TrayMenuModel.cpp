/*
 * Fixed rows of the tray menu and its Logging submenu, kept in constexpr arrays and handed out as
 * spans that stay valid for the whole program.
 */
#include "app/TrayMenuModel.h"

namespace quillory::trayMenu {

namespace {

// A row with no item; TrayMenu adds a separator for it and never reads its caption.
constexpr Entry separator{std::nullopt, ""};

constexpr Entry topLevel[] = {
    {Item::About, "About"},
    separator,
    {Item::Setup, "Setup"},
    {Item::Logging, "Logging"},
    {Item::InsExport, "Ins Export"},
    {Item::ResendPatient, "Resend Patient..."},
    separator,
    {Item::Exit, "Exit"},
};

constexpr Entry logging[] = {
    {Item::On, "On"},
    {Item::Off, "Off"},
    {Item::Delete, "Delete"},
    {Item::View, "View"},
};

} // namespace

std::span<const Entry> topLevelEntries() {
    return topLevel;
}

std::span<const Entry> loggingEntries() {
    return logging;
}

} // namespace quillory::trayMenu
