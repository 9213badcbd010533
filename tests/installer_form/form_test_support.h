#pragma once
// The window's tests reach the installer's shared test pieces as formtest::.
#include "support/installer_test_support.h"

namespace formtest {
using namespace installertest;
}  // namespace formtest
