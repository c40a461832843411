#pragma once

#include <optional>
#include <span>

namespace quillory::trayMenu {

// Which item of the menu an action is; the menu tells its items apart by this, not by captions.
enum class Item { About, Setup, Logging, On, Off, Delete, View, ResendPatient, InsExport, Exit };

// One row of the menu; a separator has no item.
struct Entry {
    std::optional<Item> item;
    const char* caption;
};

// Top to bottom: About, Setup, Logging (a submenu), Ins Export, Resend Patient..., Exit, with
// separators after About and before Exit.
std::span<const Entry> topLevelEntries();
// The Logging submenu: On, Off, Delete, View.
std::span<const Entry> loggingEntries();

} // namespace quillory::trayMenu
