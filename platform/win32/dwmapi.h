#pragma once

// Declared with the rest of the Win32 subset.
#include "win32/windows.h"
