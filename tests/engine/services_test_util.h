#pragma once
// Helpers shared by the services tests: a temporary folder and file writing.

#include "support/TempDir.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace services_test {

using test_support::TempDir;

using test_support::readAll;

}  // namespace services_test
