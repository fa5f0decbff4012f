#pragma once

// Makes the QApplication that window tests need, once per test binary, on the offscreen platform.
// `screens`, when given, describes the offscreen screens as JSON (the platform's configfile) and is
// used only by the first call.
void ensureApplication(const char* screens = nullptr);
