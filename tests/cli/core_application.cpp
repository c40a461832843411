/*
 * Installs a QCoreApplication named test_cli during static initialisation.
 */
#include "support/ApplicationEnvironment.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

[[maybe_unused]] const bool applicationInstalled =
    quillory::test::installApplication<QCoreApplication>("test_cli");

} // namespace
