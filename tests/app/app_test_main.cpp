/*
 * Creates the QApplication named test_app that the widget tests need, through installApplication,
 * while the binary's statics initialize.
 */
#include "support/ApplicationEnvironment.h"
#include <QApplication>
#include <gtest/gtest.h>

namespace {

[[maybe_unused]] const bool applicationInstalled =
    quillory::test::installApplication<QApplication>("test_app");

} // namespace
